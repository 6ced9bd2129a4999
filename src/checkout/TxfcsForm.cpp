/*
 * Runs a count-card bill for the current member. startCountBill has the work table prepared, opens
 * it for the grid and shows the window; choosing a row opens xfcssForm, which records the uses in
 * the database, and the table is then read again. okClicked settles what was recorded and updates
 * the member's remaining uses. The choices live in the database rather than in widgets, which is
 * why both the question in reject and the settlement go through mainDb().
 */
#include "checkout/TxfcsForm.h"

#include "checkout/TxfcssForm.h"
#include "checkout/cashier_front_page.h"
#include "checkout/count_consumption.h"
#include "checkout/current_member.h"
#include "checkout/goods_search_panel_ui.h"
#include "data/OstrelDM.h"
#include "widgets/data_grid.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TxfcsForm* xfcsForm = nullptr;

using namespace qv::bill;

TxfcsForm::TxfcsForm(QWidget* parent) : QvDialog(QStringLiteral("消费次数"), parent)
{
    setObjectName(QStringLiteral("xfcsForm"));
    auto* col = new QVBoxLayout(this);
    auto* member = new QGroupBox(QStringLiteral("会员信息"), this);
    auto* mg = new QGridLayout(member);
    cardLabel = new QLabel(member);
    nameLabel = new QLabel(member);
    int c = 0;
    for (QLabel* l : {cardLabel, nameLabel}) {
        l->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-weight: bold;"));
        l->setMinimumWidth(120);
        // c moves by two per label: the card caption and value take columns 0 and 1, the name
        // caption and value 2 and 3. The stretch set on column 3 below depends on this.
        mg->addWidget(qv::ui::captionFor(l, c == 0 ? QStringLiteral("会员卡号：") : QStringLiteral("会员姓名："), member), 0, c, Qt::AlignRight);
        mg->addWidget(l, 0, c + 1);
        c += 2;
    }
    mg->setColumnStretch(3, 1);
    col->addWidget(member);

    // The grid is given the address of the data module's table, so OstrelDMForm must exist before
    // this window is built.
    servicesGrid = new DataGrid(QStringLiteral("消费次数"), &OstrelDMForm->ADODS_tmpxfcs, {QStringLiteral("服务编号"), QStringLiteral("标记编号")}, this);
    servicesGrid->setCheckBoxColumns({QStringLiteral("选中")});
    servicesGrid->horizontalHeader()->setStretchLastSection(true);
    servicesGrid->setMinimumSize(560, 220);
    col->addWidget(servicesGrid, 1);

    auto* noteRow = new QHBoxLayout;
    noteEdit = new QLineEdit(this);
    qv::ui::registerInputMethodField(noteEdit);
    noteRow->addWidget(qv::ui::captionFor(noteEdit, QStringLiteral("备注："), this));
    noteRow->addWidget(noteEdit, 1);
    col->addLayout(noteRow);
    col->addLayout(okCancelRow(okButton, cancelButton));

    connect(servicesGrid, &DataGrid::cellClicked, this, &TxfcsForm::serviceClicked);
    // Enter on a row chooses it as a click does.
    connect(servicesGrid, &DataGrid::rowDoubleClicked, this, &TxfcsForm::serviceClicked);
    connect(okButton, &QPushButton::clicked, this, &TxfcsForm::okClicked);
    qv::ui::pressOnKey(okButton, QKeySequence(Qt::Key_F9));
    okButton->setToolTip(QStringLiteral("确定（F9或回车）"));
    cancelButton->setToolTip(QStringLiteral("取消（Esc），不保存"));
    servicesGrid->setToolTip(QStringLiteral("用方向键选择服务项目，按回车输入消费次数"));
    finishSetup(false);
}

void TxfcsForm::reject()
{
    bool ticked = false;
    try {
        // Visibility is tested first, so a window that is not shown does not query the database.
        ticked = isVisible() && anyServiceChosen(mainDb());
    } catch (const qv::DbError&) {
        ticked = false;  // nothing known to lose: close as asked
    }
    if (ticked && !qv::ui::askOkCancel(QStringLiteral("本次计次消费尚未确定，确定放弃吗？"))) return;
    QvDialog::reject();
}

void TxfcsForm::done(int r)
{
    // Runs for accept and reject alike, so the work table does not stay open after the window;
    // startCountBill opens it anew.
    OstrelDMForm->ADODS_tmpxfcs.close();
    QvDialog::done(r);
}

void TxfcsForm::startCountBill()
{
    const qv::CurrentMember& m = qv::currentMember();
    if (!qv::ui::currentMemberConfirmed(QStringLiteral("不能增加消费，请选择会员！"))) return;
    try {
        // A Check that holds something is a refusal; the start then ends before the table is
        // opened or the window shown.
        if (const qv::Check refused = startCountConsumption(mainDb(), m.card())) {
            qv::ui::showRefusal(*refused);
            return;
        }
        qv::DataSet& ds = OstrelDMForm->ADODS_tmpxfcs;
        // Closing before opening makes the grid read the rows just prepared, even if the table was
        // still open.
        ds.close();
        ds.open();
        ds.first();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // Widths depend on the cell contents, so this has to follow the opening of the table.
    servicesGrid->resizeColumnsToContents();
    cardLabel->setText(m.card());
    nameLabel->setText(m.name());
    noteEdit->clear();
    servicesGrid->setFocus(Qt::OtherFocusReason);
    showModal();
}

void TxfcsForm::serviceClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpxfcs;
    if (!ds.isOpen() || ds.isEmpty()) return;
    // Remembered because reading the table again can move the current record.
    const int row = ds.recNo();
    // The values are copied out of the current record, so the choice no longer depends on where
    // the table stands.
    const ServiceRow r{ds.text(QStringLiteral("服务编号")), ds.text(QStringLiteral("服务项目")), ds.toInt(QStringLiteral("剩余次数")),
                       ds.text(QStringLiteral("提成员工")), ds.toInt(QStringLiteral("标记编号"))};
    // A cancelled choice changed nothing, so the table is not read again.
    if (!xfcssForm->chooseService(r)) return;
    try {
        ds.requery();
        // The row is found by its position, not by its key, which relies on the same row order
        // after the requery.
        ds.setRecNo(row);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TxfcsForm::okClicked()
{
    qv::CurrentMember& m = qv::currentMember();
    CountSettlement s;
    try {
        s = settleCountConsumption(mainDb(), {m.card(), nameLabel->text(), m.mode(), m.level(), noteEdit->text()});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // done is read only after this test; with a refusal the window stays open and the ticked
    // services remain for another try.
    if (s.refusal) {
        qv::ui::showRefusal(*s.refusal);
        return;
    }
    // Changes the shared current member, so the front page reloaded next can already show the new
    // count.
    m.setRemaining(s.done->remaining);
    if (cashierFront) cashierFront->reloadAfterBill();
    accept();
}
