/*
 * Splits one amount into a card, a cash and a credit card part. pay resets the window and shows
 * it; ticking a box proposes a figure for that part, and a changed text refreshes the remaining
 * line. okClicked reads the fields again more strictly, checks the parts against the amount and
 * the card balance and keeps them in m_parts, which pay returns after acceptance. Nothing is
 * booked here: the caller receives the parts and goes on from there.
 */
#include "checkout/TlhjzForm.h"

#include "data/values.h"
#include "widgets/edits.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TlhjzForm* lhjzForm = nullptr;

TlhjzForm::TlhjzForm(QWidget* parent) : QvDialog(QStringLiteral("联合结帐"), parent)
{
    setObjectName(QStringLiteral("lhjzForm"));
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    amountEdit = new QLineEdit(this);
    amountEdit->setReadOnly(true);
    amountEdit->setFocusPolicy(Qt::NoFocus);
    amountEdit->setAlignment(Qt::AlignRight);
    QFont big = font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    amountEdit->setFont(big);
    top->addWidget(qv::ui::captionFor(amountEdit, QStringLiteral("结算金额："), this));
    top->addWidget(amountEdit, 1);
    top->addWidget(new QLabel(QStringLiteral("元"), this));
    col->addLayout(top);

    auto* group = new QGroupBox(QStringLiteral("请选择结帐方式并输入金额"), this);
    auto* g = new QGridLayout(group);
    // Holds addresses of the member pointers, so that one loop can create each box and field and
    // store them in the right members.
    struct Part {
        QCheckBox** box;
        AmountEdit** edit;
        const char* caption;
    };
    const Part parts[] = {{&cardCheck, &cardEdit, "储值卡支付"}, {&cashCheck, &cashEdit, "用现金支付"}, {&creditCheck, &creditEdit, "信用卡支付"}};
    int row = 0;
    for (const Part& p : parts) {
        *p.box = new QCheckBox(QString::fromUtf8(p.caption), group);
        *p.edit = new AmountEdit(group, true);  // "-": parts of money paid back
        (*p.edit)->setAccessibleName(QString::fromUtf8(p.caption));
        (*p.edit)->setMinimumWidth(160);
        g->addWidget(*p.box, row, 0);
        g->addWidget(*p.edit, row, 1);
        g->addWidget(new QLabel(QStringLiteral("元"), group), row, 2);
        // The lambda below needs its own copy of the pointer, because p and the parts array are
        // gone once the constructor returns.
        QCheckBox* box = *p.box;
        // clicked is not sent by setChecked, unlike toggled, so pay can clear the boxes without
        // running partTicked.
        connect(box, &QCheckBox::clicked, this, [this, box] { partTicked(box); });
        // textChanged is also sent for setText, so figures filled in by partTicked update the
        // remaining line too.
        connect(*p.edit, &QLineEdit::textChanged, this, &TlhjzForm::partsChanged);
        ++row;
    }
    col->addWidget(group);
    remainingLabel = new QLabel(this);
    remainingLabel->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-weight: bold;"));
    remainingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    col->addWidget(remainingLabel);
    col->addLayout(okCancelRow(okButton, cancelButton));
    connect(okButton, &QPushButton::clicked, this, &TlhjzForm::okClicked);
    finishSetup(true);
}

std::optional<qv::bill::JointParts> TlhjzForm::pay(double amount, double balance)
{
    // Both values must be set before the fields are reset, since a changed text runs partsChanged
    // at once and that reads m_amount.
    m_amount = amount;
    m_balance = balance;
    amountEdit->setText(qv::shortNumber(amount));
    for (QCheckBox* box : {cardCheck, cashCheck, creditCheck}) {
        box->setChecked(false);
        editOf(box)->setText(QStringLiteral("0"));
        editOf(box)->setEnabled(false);
    }
    cardCheck->setEnabled(true);
    // Fields already showing 0 send no textChanged, so without this call the remaining line could
    // still show the previous amount.
    partsChanged();
    cardCheck->setFocus();
    // After a cancel m_parts may still hold the split of an earlier payment, so it is handed out
    // only when this showing was accepted.
    if (showModal() != QDialog::Accepted) return std::nullopt;
    return m_parts;
}

AmountEdit* TlhjzForm::editOf(QCheckBox* box) const
{
    // Any box other than the card and cash ones is taken for the credit card box.
    return box == cardCheck ? cardEdit : box == cashCheck ? cashEdit : creditEdit;
}

// Lenient on purpose of display: text that gives no number counts as 0, so a half-typed figure
// does not disturb the remaining line. okClicked does not use this reading.
double TlhjzForm::partValue(AmountEdit* e) const { return qv::numberOrZero(e->text()).value_or(0); }

qv::bill::JointParts TlhjzForm::typedParts() const
{
    return {cardCheck->isChecked(), cashCheck->isChecked(), creditCheck->isChecked(),
            partValue(cardEdit),    partValue(cashEdit),    partValue(creditEdit)};
}

void TlhjzForm::partsChanged() { remainingLabel->setText(qv::bill::jointRemainingText(m_amount, typedParts())); }

void TlhjzForm::partTicked(QCheckBox* box)
{
    AmountEdit* edit = editOf(box);
    if (box->isChecked()) {
        // Unticked fields hold 0, so the sum need not look at the boxes. With 30 in cash and 20 on
        // credit, ticking the card gives others = 50.
        double others = 0;
        for (AmountEdit* e : {cardEdit, cashEdit, creditEdit})
            if (e != edit) others += partValue(e);
        edit->setEnabled(true);
        // The card part proposes at most what the card holds; the rest shows as still to pay.
        const double fill = box == cardCheck ? qv::bill::jointCardFill(m_amount, others, m_balance)
                                             : qv::bill::jointFill(m_amount, others, 0);
        edit->setText(qv::shortNumber(fill));
        edit->setFocus();
        edit->selectAll();
    } else {
        // Back to 0, so that the dropped part no longer counts in the sum for the next ticked box.
        edit->setText(QStringLiteral("0"));
        edit->setEnabled(false);
    }
}

void TlhjzForm::okClicked()
{
    qv::bill::JointParts p{cardCheck->isChecked(), cashCheck->isChecked(), creditCheck->isChecked(), 0, 0, 0};
    // Same order as the list of boxes in the loop below; i pairs them, so the two lists must be
    // changed together.
    double* values[] = {&p.card, &p.cash, &p.credit};
    int i = 0;
    for (QCheckBox* box : {cardCheck, cashCheck, creditCheck}) {
        // The first field that cannot be read stops the loop and gets the focus. The values go
        // into the local p, so m_parts stays as it was until everything is confirmed.
        const qv::TypedNumber<double> v = qv::bill::readJointPart(editOf(box)->text(), box->text(), m_amount);
        if (!v.ok()) {
            qv::ui::showError(v.refusal);
            editOf(box)->setFocus();
            return;
        }
        *values[i++] = v.value;
    }
    if (const qv::Check c = qv::bill::checkJoint(p, m_amount, m_balance)) {
        qv::ui::showRefusal(*c, {{QStringLiteral("card"), cardEdit}, {QStringLiteral("cash"), cashEdit}, {QStringLiteral("credit"), creditEdit}});
        return;
    }
    // Asked last, so the operator confirms only a split that has passed the checks.
    if (!qv::ui::askOkCancel(QStringLiteral("确定要结帐吗？"))) return;
    m_parts = p;
    accept();
}
