/*
 * Changes the units of the current redemption row, or cancels that row, for the member shown on
 * the front. Both paths need a current member and an open, non-empty journal, and both leave the
 * database work to the redemption functions. The point balance these return is then put on the
 * front, and an open member list is queried again.
 */
#include "points/TdhslForm.h"

#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "points/redemption.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TdhslForm* dhslForm = nullptr;

namespace {
// After a change of the member's points: the front shows them and the member list follows.
void showPoints(int points)
{
    // The balance is the one the redemption call returned; nothing is added or subtracted here.
    qv::currentMember().setPoints(points);
    if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
}
} // namespace

TdhslForm::TdhslForm(QWidget* parent) : QvDialog(QStringLiteral("修改兑换商品"), parent)
{
    setObjectName(QStringLiteral("dhslForm"));
    unitsEdit = new QLineEdit(this);
    qv::ui::installKeyFilter(unitsEdit, qv::ui::KeyFilter::Whole);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(unitsEdit, QStringLiteral("兑换数量："), this), 0, 0);
    g->addWidget(unitsEdit, 0, 1);
    g->addLayout(okCancelRow(okButton, cancelButton), 1, 0, 1, 2);
    connect(okButton, &QPushButton::clicked, this, &TdhslForm::okClicked);
    // This runs when editing ends, not at each key, so the box can be empty while a new number is
    // typed.
    connect(unitsEdit, &QLineEdit::editingFinished, this, [this] {
        if (qv::trimmed(unitsEdit->text()).isEmpty()) unitsEdit->setText(QStringLiteral("1"));
    });
    finishSetup(true);
}

bool TdhslForm::correctCurrentRow()
{
    // Returns false without showing the dialog when there is nothing to correct. Otherwise the
    // row's present units are filled in and selected, so typing replaces them: with 3 in the box,
    // typing 5 gives 5, not 35.
    qv::DataSet& journal = OstrelDMForm->ADOQ_jfhsp;
    if (qv::currentMember().isEmpty() || !journal.isOpen() || journal.isEmpty()) return false;
    unitsEdit->setText(QString::number(journal.toInt(QStringLiteral("兑换数量"))));
    unitsEdit->selectAll();
    unitsEdit->setFocus();
    return showModal() == QDialog::Accepted;
}

void TdhslForm::okClicked()
{
    qv::DataSet& journal = OstrelDMForm->ADOQ_jfhsp;
    try {
        const qv::points::RedemptionOutcome r =
            qv::points::correctRedemption(mainDb(), journal, qv::currentMember().card(), unitsEdit->text());
        // A refusal leaves the dialog open with the typed text. The map ties the refusal's field
        // name to the box it concerns.
        if (r.refusal) {
            qv::ui::showRefusal(*r.refusal, {{QStringLiteral("兑换数量"), unitsEdit}});
            return;
        }
        if (r.done) showPoints(r.done->points);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        // After a database error the list is read again, so it shows what is stored, and the
        // dialog stays open for another try.
        journal.requery();
        return;
    }
    accept();
}

namespace qv::ui {

void cancelCurrentRedemption()
{
    qv::DataSet& journal = OstrelDMForm->ADOQ_jfhsp;
    if (qv::currentMember().isEmpty() || !journal.isOpen() || journal.isEmpty()) return;
    // The question comes after the row check, so nobody is asked to confirm a deletion when there
    // is no row.
    if (!confirmDelete()) return;
    try {
        const qv::points::RedemptionOutcome r = qv::points::cancelRedemption(mainDb(), journal, qv::currentMember().card());
        if (r.done) showPoints(r.done->points);
    } catch (const qv::DbError& e) {
        showError(e.text());
        journal.requery();
    }
}

} // namespace qv::ui
