/*
 * Builds a group box with two rows of a tick and a date range, a third tick for the points reset,
 * and the button that runs the chosen clearing. The constructor creates the widgets and ends with
 * reset(), so the block starts with nothing ticked. A press gathers the widgets into one
 * qv::RangeClearing through entered(), and that same value passes the refusal check, the
 * confirmation and the clearing in turn. Data is touched only when there is no refusal and the
 * operator has agreed.
 */
#include "maintenance/clearing_block_ui.h"

#include "app/TmainForm.h"
#include "app/main_page.h"
#include "app/session.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "maintenance/clearing.h"
#include "widgets/dialog_base.h"
#include "widgets/edits.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

ClearingBlock::ClearingBlock(QWidget* parent) : QGroupBox(QStringLiteral("清除数据："), parent)
{
    setObjectName(QStringLiteral("clearingBlock"));
    auto* g = new QGridLayout(this);
    // The tick and the edits come in as references to pointers, so the lambda sets the class
    // members themselves. The row's caption goes into the accessible names, since the labels 从 and
    // 至 are the same in both rows: row 0 gives "清除会员消费记录 从".
    auto dateRow = [this, g](int row, QCheckBox*& check, const QString& caption, DateEdit*& from, DateEdit*& to) {
        check = new QCheckBox(caption, this);
        from = new DateEdit(this);
        to = new DateEdit(this);
        from->setFixedWidth(110);
        to->setFixedWidth(110);
        from->setAccessibleName(caption + QStringLiteral(" 从"));
        to->setAccessibleName(caption + QStringLiteral(" 至"));
        g->addWidget(check, row, 0);
        g->addWidget(new QLabel(QStringLiteral("从"), this), row, 1);
        g->addWidget(from, row, 2);
        g->addWidget(new QLabel(QStringLiteral("至"), this), row, 3);
        g->addWidget(to, row, 4);
    };
    dateRow(0, billsCheck, QStringLiteral("清除会员消费记录"), billsFromEdit, billsToEdit);
    dateRow(1, redemptionsCheck, QStringLiteral("清除会员兑换商品记录"), redemptionsFromEdit, redemptionsToEdit);
    pointsCheck = new QCheckBox(QStringLiteral("清除会员积分和累计消费金额"), this);
    g->addWidget(pointsCheck, 2, 0);
    auto* pointsNote = new QLabel(QStringLiteral("（包括折扣卡和储值卡积分累计金额，清除后积分和累计金额为0）"), this);
    g->addWidget(pointsNote, 2, 1, 1, 5);
    auto* superNote = new QLabel(QStringLiteral("此功能只有超级用户才能权限使用"), this);
    superNote->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    okButton = new QPushButton(QStringLiteral("确定"), this);
    // Inside a dialog a push button is auto-default, and Enter in a date box could then press it.
    okButton->setAutoDefault(false);
    g->addWidget(superNote, 3, 0, 1, 4);
    g->addWidget(okButton, 3, 4);
    // Column 5 takes the spare width, so the date columns stay together on the left.
    g->setColumnStretch(5, 1);
    connect(okButton, &QPushButton::clicked, this, &ClearingBlock::BitBtn50Click);
    // Has to follow the creation of the widgets, as it dereferences every tick and date edit.
    reset();
}

void ClearingBlock::reset()
{
    for (QCheckBox* c : {billsCheck, redemptionsCheck, pointsCheck}) c->setChecked(false);
    for (DateEdit* d : {billsFromEdit, billsToEdit, redemptionsFromEdit, redemptionsToEdit}) d->setDate(qv::today());
}

// The dates are copied as the text in the edits, also for a row that is not ticked; the flag
// beside them tells whether the row counts.
qv::RangeClearing ClearingBlock::entered() const
{
    qv::RangeClearing r;
    r.bills = billsCheck->isChecked();
    r.billsFrom = billsFromEdit->text();
    r.billsTo = billsToEdit->text();
    r.redemptions = redemptionsCheck->isChecked();
    r.redemptionsFrom = redemptionsFromEdit->text();
    r.redemptionsTo = redemptionsToEdit->text();
    r.points = pointsCheck->isChecked();
    return r;
}

void ClearingBlock::BitBtn50Click()
{
    const qv::RangeClearing r = entered();
    // The keys are the field names of qv::RangeClearing, each paired with the edit it was read
    // from; a renamed field has to be changed here too.
    if (const qv::Check refused = qv::rangeClearingRefusal(qv::currentOperator(), r)) {
        qv::ui::showRefusal(*refused, {{QStringLiteral("billsFrom"), billsFromEdit},
                                       {QStringLiteral("billsTo"), billsToEdit},
                                       {QStringLiteral("redemptionsFrom"), redemptionsFromEdit},
                                       {QStringLiteral("redemptionsTo"), redemptionsToEdit}});
        return;
    }
    if (!qv::ui::askOkCancel(QStringLiteral("清除后数据将不能恢复，是否确定要清除？"), QStringLiteral("清除数据"))) return;
    try {
        qv::clearByDateRange(mainDb(), r);
    } catch (const qv::DbError& e) {
        // After a failure the member list is not loaded again and no success message follows.
        qv::ui::showError(e.text());
        return;
    }
    // The member list shows points and accumulated consumption.
    if (r.points && mainForm)
        if (MainPage* members = mainForm->page(1)) members->openLists();
    qv::ui::showSuccess(QStringLiteral("清除数据完成！"));
}
