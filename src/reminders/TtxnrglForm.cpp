/*
 * Builds the filter dialog and, on 确定, hands the chosen period, status and kind to
 * fillEventPeriod. prepare() puts every control back to its starting value, so a caller runs it
 * before showing the window again. okClicked() checks the dates from top to bottom and then goes
 * to the database. The window closes as accepted once all of that succeeds; otherwise a message is
 * shown and the window stays open with the entries as typed.
 */
#include "reminders/TtxnrglForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "reminders/event_reminders.h"
#include "widgets/edits.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TtxnrglForm* txnrglForm = nullptr;

TtxnrglForm::TtxnrglForm(QWidget* parent) : QvDialog(QStringLiteral("提醒内容过滤"), parent)
{
    setObjectName(QStringLiteral("txnrglForm"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("请选择要查询的条件"), this));
    auto* g = new QGridLayout;
    fromEdit = new DateEdit(this);
    toEdit = new DateEdit(this);
    statusCombo = new QComboBox(this);
    statusCombo->addItems({QStringLiteral("全部"), QStringLiteral("未联系"), QStringLiteral("已联系")});
    kindCombo = new QComboBox(this);
    // okClicked() passes the bare index, so the order here is the kind's number: 0 is 全部, and 每月
    // at index 3 is the kind whose 提醒方式 starts with 3. An entry put in the middle would shift the
    // numbers after it.
    kindCombo->addItems({QStringLiteral("全部"), QStringLiteral("一次性"), QStringLiteral("每周"), QStringLiteral("每月"), QStringLiteral("每年"),
                         QStringLiteral("生日提醒")});
    g->addWidget(qv::ui::captionFor(fromEdit, QStringLiteral("起始日期："), this), 0, 0);
    g->addWidget(fromEdit, 0, 1);
    g->addWidget(qv::ui::captionFor(toEdit, QStringLiteral("截止日期："), this), 1, 0);
    g->addWidget(toEdit, 1, 1);
    g->addWidget(qv::ui::captionFor(statusCombo, QStringLiteral("提醒状态："), this), 2, 0);
    g->addWidget(statusCombo, 2, 1);
    g->addWidget(qv::ui::captionFor(kindCombo, QStringLiteral("提醒方式："), this), 3, 0);
    g->addWidget(kindCombo, 3, 1);
    col->addLayout(g);
    col->addLayout(okCancelRow(okButton, cancelButton));
    // okCancelRow sets okButton, so the connection has to come after it.
    connect(okButton, &QPushButton::clicked, this, &TtxnrglForm::okClicked);
    finishSetup(false);
}

void TtxnrglForm::prepare()
{
    fromEdit->setDate(qv::today());
    toEdit->setDate(qv::today());
    statusCombo->setCurrentIndex(0);
    kindCombo->setCurrentIndex(0);
}

void TtxnrglForm::okClicked()
{
    const auto from = fromEdit->date();
    // No date could be read from the field: return before *from is used below.
    if (!from) {
        qv::ui::showError(qv::notADate(QStringLiteral("起始日期")));
        fromEdit->setFocus();
        return;
    }
    const auto to = toEdit->date();
    if (!to) {
        qv::ui::showError(qv::notADate(QStringLiteral("截止日期")));
        toEdit->setFocus();
        return;
    }
    qv::Check r;
    try {
        r = qv::fillEventPeriod(mainDb(), {*from, *to, statusCombo->currentIndex(), kindCombo->currentIndex()});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r) {
        qv::ui::showRefusal(*r, {{QString(), fromEdit}});
        return;
    }
    accept();
}
