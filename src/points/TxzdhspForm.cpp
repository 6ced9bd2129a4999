/*
 * Lets the current member choose gifts and pay for them with points. The catalogue is on the left;
 * chosen gifts go into a selection kept in the database and shown on the right, and each add or
 * remove refreshes the total below it. Saving turns the whole selection into a redemption and
 * updates the points on the front. The selection is emptied and the lists opened before the dialog
 * is shown, and the lists are closed when it ends.
 */
#include "points/TxzdhspForm.h"

#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "points/redemption.h"
#include "widgets/data_grid.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TxzdhspForm* xzdhspForm = nullptr;

TxzdhspForm::TxzdhspForm(QWidget* parent) : QvDialog(QStringLiteral("选择兑换商品"), parent)
{
    setObjectName(QStringLiteral("xzdhspForm"));
    TOstrelDMForm* dm = OstrelDMForm;

    auto* catalogue = new QGroupBox(QStringLiteral("兑换商品清单"), this);
    auto* cl = new QVBoxLayout(catalogue);
    catalogueGrid = new DataGrid(QStringLiteral("兑换商品清单"), &dm->ADODS_dhspqd, {QStringLiteral("商品编号")}, catalogue);
    catalogueGrid->setMinimumSize(330, 260);
    cl->addWidget(catalogueGrid, 1);
    auto* ur = new QHBoxLayout;
    unitsEdit = new QLineEdit(catalogue);
    unitsEdit->setMaximumWidth(80);
    qv::ui::installKeyFilter(unitsEdit, qv::ui::KeyFilter::Whole);
    addButton = new QPushButton(QStringLiteral("增加"), catalogue);
    // Takes the button out of Qt's automatic choice of a default button, which would let Enter in
    // the units box press it.
    addButton->setAutoDefault(false);
    ur->addWidget(qv::ui::captionFor(unitsEdit, QStringLiteral("兑换数量："), catalogue));
    ur->addWidget(unitsEdit);
    ur->addStretch();
    ur->addWidget(addButton);
    cl->addLayout(ur);

    auto* chosen = new QGroupBox(QStringLiteral("已选商品"), this);
    auto* sl = new QVBoxLayout(chosen);
    selectedGrid = new DataGrid(QStringLiteral("已选商品"), &dm->ADODS_tmpdhsp, {QStringLiteral("商品编号")}, chosen);
    selectedGrid->setMinimumSize(300, 260);
    sl->addWidget(selectedGrid, 1);
    totalLabel = new QLabel(chosen);
    totalLabel->setObjectName(QStringLiteral("totalLabel"));
    sl->addWidget(totalLabel);
    auto* br = new QHBoxLayout;
    removeButton = new QPushButton(QStringLiteral("删除"), chosen);
    saveButton = new QPushButton(QStringLiteral("保存"), chosen);
    cancelButton = new QPushButton(QStringLiteral("取消"), chosen);
    for (QPushButton* b : {removeButton, saveButton, cancelButton}) {
        b->setAutoDefault(false);
        br->addWidget(b);
    }
    sl->addLayout(br);

    auto* row = new QHBoxLayout(this);
    row->addWidget(catalogue, 1);
    row->addWidget(chosen, 1);

    connect(addButton, &QPushButton::clicked, this, &TxzdhspForm::addClicked);
    // A double-click adds the current gift with whatever units are in the box, the same as the
    // button.
    connect(catalogueGrid, &DataGrid::rowDoubleClicked, this, &TxzdhspForm::addClicked);
    connect(removeButton, &QPushButton::clicked, this, &TxzdhspForm::removeClicked);
    connect(saveButton, &QPushButton::clicked, this, &TxzdhspForm::saveClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Left empty, the units go back to 1.
    connect(unitsEdit, &QLineEdit::editingFinished, this, [this] {
        if (qv::trimmed(unitsEdit->text()).isEmpty()) unitsEdit->setText(QStringLiteral("1"));
    });
    finishSetup(false);
}

bool TxzdhspForm::redeemForCurrentMember()
{
    const qv::CurrentMember& m = qv::currentMember();
    if (m.isEmpty()) {
        qv::ui::showWarning(QStringLiteral("请首先选择会员！"));
        return false;
    }
    try {
        OstrelDMForm->ADODS_dhspqd.open();
        // The selection is emptied before its list is opened, so gifts left from an earlier,
        // abandoned dialog do not appear.
        qv::points::clearSelection(mainDb());
        OstrelDMForm->ADODS_tmpdhsp.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
    // Card and name are copied here and used when saving, so the redemption is booked to the
    // member for whom the dialog was opened.
    m_card = m.card();
    m_name = m.name();
    // Reset at every opening; otherwise a cancelled dialog could report the success of the one
    // before.
    m_saved = false;
    unitsEdit->setText(QStringLiteral("1"));
    reloadSelection();
    unitsEdit->setFocus();
    showModal();
    // Runs after saving and cancelling alike, since showModal returns in both cases.
    closeLists();
    return m_saved;
}

void TxzdhspForm::reloadSelection()
{
    // If the query fails the total stays 0 and no message appears. The figure is for display only:
    // saving asks the database for the total again and reports an error there.
    int total = 0;
    try {
        total = qv::points::selectionPoints(mainDb());
    } catch (const qv::DbError&) {
    }
    // The member's points and what the selection costs, so the cashier sees what is left.
    totalLabel->setText(QStringLiteral("会员积分：%1    已选积分：%2")
                            .arg(qv::CurrentMember::pointsText(qv::currentMember().points()), qv::CurrentMember::pointsText(total)));
    // Screen readers get the same text as the label, so it has to be set again whenever the label
    // changes.
    totalLabel->setAccessibleName(totalLabel->text());
}

void TxzdhspForm::closeLists()
{
    OstrelDMForm->ADODS_dhspqd.close();
    OstrelDMForm->ADODS_tmpdhsp.close();
}

void TxzdhspForm::addClicked()
{
    qv::DataSet& gifts = OstrelDMForm->ADODS_dhspqd;
    if (!gifts.isOpen() || gifts.isEmpty()) return;
    try {
        // The units go in as typed text; checking them is left to the rule, which answers with a
        // refusal when it does not accept them.
        const qv::Check refused = qv::points::addToSelection(mainDb(), gifts.text(QStringLiteral("商品编号")),
                                                             gifts.text(QStringLiteral("商品名称")),
                                                             gifts.toInt(QStringLiteral("兑换积分")), unitsEdit->text());
        if (refused) {
            qv::ui::showRefusal(*refused, {{QStringLiteral("兑换数量"), unitsEdit}});
            // Nothing was added, so neither the list nor the total needs refreshing.
            return;
        }
        OstrelDMForm->ADODS_tmpdhsp.requery();
        OstrelDMForm->ADODS_tmpdhsp.last();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    // Reached after a database error too, so the label follows what is stored.
    reloadSelection();
}

void TxzdhspForm::removeClicked()
{
    qv::DataSet& chosen = OstrelDMForm->ADODS_tmpdhsp;
    if (!chosen.isOpen() || chosen.isEmpty()) return;
    try {
        // Deletes the chosen row itself, whatever its units, and leaves the catalogue alone.
        chosen.deleteRow();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    reloadSelection();
}

void TxzdhspForm::saveClicked()
{
    int total = 0;
    try {
        // The total is taken from the database and not from the label. If it cannot be read,
        // nothing is saved.
        total = qv::points::selectionPoints(mainDb());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // The points shown on the front answer first, as the cashier sees them; the rule checks the
    // stored points again inside its transaction.
    if (qv::currentMember().points() < total) {
        qv::ui::showWarning(qv::points::kNotEnoughPoints);
        return;
    }
    if (!qv::ui::askOkCancel(QStringLiteral("确定要兑换商品吗？"))) return;
    try {
        const qv::points::RedemptionOutcome r = qv::points::saveRedemption(mainDb(), m_card, m_name);
        // A refusal keeps the dialog and the selection, so the cashier can remove gifts and save
        // again.
        if (r.refusal) {
            qv::ui::showRefusal(*r.refusal);
            return;
        }
        if (r.done) qv::currentMember().setPoints(r.done->points);
        // The member's redemption list is opened again for this card, so the front shows the new
        // rows.
        OstrelDMForm->ADOQ_jfhsp.setParam(QStringLiteral("hykh"), m_card).open();
        if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // Set only on the path that accepts the dialog, as redeemForCurrentMember returns this flag.
    m_saved = true;
    accept();
}
