/*
 * Asks for the money tendered against an amount due and shows the change while it is typed. pay
 * presets the fields and runs the window; paidChanged follows the typing leniently, while
 * okClicked reads the text strictly and lets the window close only when checkTendered has no
 * objection. The caller gets just a yes or no, not the sum typed.
 */
#include "checkout/TxjjzForm.h"

#include "checkout/payment.h"
#include "data/values.h"
#include "widgets/edits.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TxjjzForm* xjjzForm = nullptr;

namespace {
QLineEdit* readOnly(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    // Keeps Tab and mouse clicks from putting the focus on a field that cannot be edited.
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    return e;
}
} // namespace

TxjjzForm::TxjjzForm(QWidget* parent) : QvDialog(QStringLiteral("付款"), parent)
{
    setObjectName(QStringLiteral("xjjzForm"));
    auto* g = new QGridLayout(this);
    dueEdit = readOnly(this);
    paidEdit = new AmountEdit(this);
    changeEdit = readOnly(this);
    QFont big = font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    int row = 0;
    // A braced list in a range-for needs one element type, hence the casts to QLineEdit*.
    for (QLineEdit* e : {static_cast<QLineEdit*>(dueEdit), static_cast<QLineEdit*>(paidEdit), changeEdit}) {
        e->setFont(big);
        e->setMinimumWidth(200);
        const char* caption = e == dueEdit ? "应付金额：" : e == paidEdit ? "付款金额：" : "找零金额：";
        g->addWidget(qv::ui::captionFor(e, QString::fromUtf8(caption), this), row, 0);
        g->addWidget(e, row, 1);
        g->addWidget(new QLabel(QStringLiteral("元"), this), row, 2);
        ++row;
    }
    changeEdit->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    g->addLayout(okCancelRow(okButton, cancelButton), row, 0, 1, 3);
    // 确定 answers Enter, 取消 answers Escape (the dialog's own reject).
    okButton->setDefault(true);
    connect(paidEdit, &QLineEdit::textChanged, this, &TxjjzForm::paidChanged);
    connect(okButton, &QPushButton::clicked, this, &TxjjzForm::okClicked);
    finishSetup(false);
}

bool TxjjzForm::pay(double due)
{
    // Must come before the fields are set: a changed paid text runs paidChanged, which computes
    // with m_due.
    m_due = due;
    dueEdit->setText(qv::shortNumber(due));
    // When the shop pays money back (goods brought back) the customer tenders nothing and the
    // change is what he is handed.
    const double tendered = qv::bill::presetTendered(due);
    paidEdit->setText(qv::shortNumber(tendered));
    // Set here as well because setText sends no signal for an unchanged text. Two paybacks in a
    // row both preset 0, and the change would otherwise stay that of the first.
    changeEdit->setText(qv::shortNumber(qv::bill::changeFor(due, tendered)));
    paidEdit->setFocus();
    paidEdit->selectAll();
    return showModal() == QDialog::Accepted;
}

void TxjjzForm::paidChanged()
{
    const auto paid = qv::parseNumber(paidEdit->text());
    // Text that is not a number empties the change field instead of leaving the change of an
    // earlier figure.
    changeEdit->setText(paid ? qv::shortNumber(qv::bill::changeFor(m_due, *paid)) : QString());
}

void TxjjzForm::okClicked()
{
    const qv::TypedNumber<double> paid = qv::readAmount(paidEdit->text(), QStringLiteral("付款金额"));
    if (!paid.ok()) {
        qv::ui::showError(paid.refusal);
        paidEdit->setFocus();
        return;
    }
    // A readable sum can still be refused against the amount due; the window then stays open for a
    // correction.
    if (const qv::Check c = qv::bill::checkTendered(m_due, paid.value)) {
        qv::ui::showRefusal(*c, {{QStringLiteral("paid"), paidEdit}});
        return;
    }
    accept();
}
