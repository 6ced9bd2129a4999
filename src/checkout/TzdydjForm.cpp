/*
 * Adds one bill line at a discount rate and unit price typed by the user. price fills the window
 * for an item and runs it modally; while the rate is typed, the unit price follows it. okClicked
 * checks the fields, appends the line and keeps the outcome in m_added, which price returns. The
 * line is already written by then, so the caller must not append it again.
 */
#include "checkout/TzdydjForm.h"

#include "checkout/bill_lines.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TzdydjForm* zdydjForm = nullptr;

TzdydjForm::TzdydjForm(QWidget* parent) : QvDialog(QStringLiteral("自定义单价"), parent)
{
    setObjectName(QStringLiteral("zdydjForm"));
    auto* g = new QGridLayout(this);
    codeLabel = new QLabel(this);
    nameLabel = new QLabel(this);
    priceLabel = new QLabel(this);
    for (QLabel* l : {codeLabel, nameLabel, priceLabel}) {
        l->setMinimumWidth(180);
        l->setStyleSheet(QStringLiteral("color: rgb(0,0,255); font-weight: bold;"));
    }
    rateEdit = new QLineEdit(this);
    quantityEdit = new QLineEdit(this);
    unitPriceEdit = new AmountEdit(this);
    for (QLineEdit* e : {rateEdit, quantityEdit}) {
        e->setAlignment(Qt::AlignRight);
        qv::ui::installKeyFilter(e, qv::ui::KeyFilter::Decimal);
    }
    int row = 0;
    // The order here is the row order of the form, and the button row goes below the last entry.
    // The captions are narrow strings, hence fromUtf8 in the loop.
    const std::pair<QWidget*, const char*> fields[] = {{codeLabel, "商品编号："},   {nameLabel, "商品名称："},
                                                      {priceLabel, "商品原价："},  {rateEdit, "折 扣 率："},
                                                      {quantityEdit, "消费数量："}, {unitPriceEdit, "折后单价："}};
    for (const auto& [w, caption] : fields) {
        g->addWidget(qv::ui::captionFor(w, QString::fromUtf8(caption), this), row, 0);
        g->addWidget(w, row, 1);
        ++row;
    }
    g->addLayout(okCancelRow(okButton, cancelButton), row, 0, 1, 2);
    // textEdited fires for the user's typing only, so the setText calls in price and rateChanged
    // do not set off another recalculation.
    connect(rateEdit, &QLineEdit::textEdited, this, &TzdydjForm::rateChanged);
    connect(okButton, &QPushButton::clicked, this, &TzdydjForm::okClicked);
    finishSetup(true, true);
}

std::optional<TzdydjForm::Added> TzdydjForm::price(const QString& code, const QString& name, double price, double rate)
{
    m_code = code;
    m_name = name;
    m_price = price;
    codeLabel->setText(code);
    nameLabel->setText(name);
    priceLabel->setText(qv::money2(price) + QStringLiteral("元"));
    rateEdit->setText(qv::money2(rate));
    quantityEdit->setText(QStringLiteral("1"));
    // For example, a price of 80.00 with rate 0.85 starts at 68.00.
    unitPriceEdit->setAmount(price * rate);
    rateEdit->setFocus();
    rateEdit->selectAll();
    // m_added is valid only after an accept; on cancel no line has been written and the caller
    // gets nothing.
    if (showModal() != QDialog::Accepted) return std::nullopt;
    return m_added;
}

// An emptied rate becomes 0, and so does the unit price. Text that does not parse as a number
// leaves the last unit price standing. It works one way only: typing a unit price does not change
// the rate.
void TzdydjForm::rateChanged()
{
    if (qv::trimmed(rateEdit->text()).isEmpty()) rateEdit->setText(QStringLiteral("0"));
    if (const auto r = qv::parseNumber(rateEdit->text())) unitPriceEdit->setAmount(*r * m_price);
}

void TzdydjForm::okClicked()
{
    const qv::bill::QuantityRead q = qv::bill::readQuantity(quantityEdit->text(), QStringLiteral("消费数量"),
                                                            qv::bill::EmptyQuantity::RefuseOrZero, QStringLiteral("消费数量不能为空或零！"));
    // The quantity may only be dereferenced below because a refusal has returned here.
    if (q.refusal) {
        qv::ui::showRefusal(*q.refusal, {{QStringLiteral("quantity"), quantityEdit}});
        return;
    }
    if (qv::trimmed(rateEdit->text()).isEmpty()) rateEdit->setText(QStringLiteral("1"));
    const qv::TypedNumber<double> rate = qv::readAmount(rateEdit->text(), QStringLiteral("折扣率"));
    if (!rate.ok()) {
        qv::ui::showError(rate.refusal);
        rateEdit->setFocus();
        return;
    }
    const qv::TypedNumber<double> unit = qv::readAmount(unitPriceEdit->text(), QStringLiteral("折后单价"));
    if (!unit.ok()) {
        qv::ui::showError(unit.refusal);
        unitPriceEdit->setFocus();
        return;
    }
    try {
        // The line carries the original price and the rate as well as the typed unit price, which
        // goes through roundCent first.
        const qv::bill::AddedLine line =
            qv::bill::appendLine(mainDb(), {m_code, m_name, m_price, rate.value, *q.quantity, qv::roundCent(unit.value)});
        // Filled only once the line is stored, since the mark comes from it. The quantity is kept
        // as text too, because the split window takes it in that form.
        m_added = {*q.quantity, rate.value, line.mark, qv::trimmed(quantityEdit->text())};
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        // The window stays open with its input, so OK can be pressed again.
        return;
    }
    accept();
}
