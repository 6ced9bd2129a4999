/*
 * Takes one employee's share of a commission split that the caller owns. prepare must run before
 * the window is shown: it keeps the pointer to the split and words the labels after its mode.
 * okClicked passes the typed text to addShare, which works on that same split, and the window
 * closes only when the share was accepted.
 */
#include "checkout/TtcszForm.h"

#include "checkout/commissions.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TtcszForm* tcszForm = nullptr;

TtcszForm::TtcszForm(QWidget* parent) : QvDialog(QStringLiteral("多员工提成设置"), parent)
{
    setObjectName(QStringLiteral("tcszForm"));
    auto* g = new QGridLayout(this);
    summaryLabel = new QLabel(this);
    summaryLabel->setMinimumWidth(380);
    summaryLabel->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    shareEdit = new QLineEdit(this);
    shareEdit->setAlignment(Qt::AlignRight);
    qv::ui::installKeyFilter(shareEdit, qv::ui::KeyFilter::Decimal);
    shareLabel = qv::ui::captionFor(shareEdit, QStringLiteral("本员工提成比例："), this);
    unitLabel = new QLabel(QStringLiteral("%"), this);
    g->addWidget(summaryLabel, 0, 0, 1, 3);
    g->addWidget(shareLabel, 1, 0);
    g->addWidget(shareEdit, 1, 1);
    g->addWidget(unitLabel, 1, 2);
    g->addLayout(okCancelRow(okButton, cancelButton), 2, 0, 1, 3);
    connect(okButton, &QPushButton::clicked, this, &TtcszForm::okClicked);
    finishSetup(true);
}

void TtcszForm::prepare(qv::commissions::Split* split, const QString& employee, int shares)
{
    // Only the pointer is kept, so the split must stay alive until the window is closed; it is
    // read right below and must not be null.
    m_split = split;
    m_employee = employee;
    summaryLabel->setText(qv::commissions::shareSummary(split->mode, shares, split->remaining));
    shareLabel->setText(qv::commissions::shareCaption(split->mode));
    shareEdit->setAccessibleName(shareLabel->text());
    unitLabel->setText(qv::commissions::shareUnit(split->mode));
    // Proposes all that is left, so confirming at once gives this employee the whole rest; the
    // text is selected to be typed over.
    shareEdit->setText(qv::money2(split->remaining));
    shareEdit->setFocus();
    shareEdit->selectAll();
}

void TtcszForm::okClicked()
{
    if (!m_split) return;
    // A blank field counts as 0, and the 0 is written into the field so that the operator sees
    // what was submitted.
    if (qv::trimmed(shareEdit->text()).isEmpty()) shareEdit->setText(QStringLiteral("0"));
    try {
        const qv::commissions::Outcome r = qv::commissions::addShare(mainDb(), *m_split, m_employee, shareEdit->text());
        if (!r.ok()) {
            // A warning and an error differ only in the message box; either way the share was not
            // taken and the window stays open.
            r.warning ? qv::ui::showWarning(r.message) : qv::ui::showError(r.message);
            shareEdit->setFocus();
            return;
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
