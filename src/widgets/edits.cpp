/*
 * Line edits that turn their text into a date or an amount and back through the qv value
 * functions. The key filter only limits the characters; whether they form a value is decided when
 * it is read.
 */
#include "widgets/edits.h"

#include "data/values.h"
#include "widgets/input_conventions.h"

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    setInputMask(QString());
    setMaxLength(10);
    // The one filter kind that lets the dashes of a date through.
    qv::ui::installKeyFilter(this, qv::ui::KeyFilter::SignedDecimal);
}

void DateEdit::setDate(const QDate& d) { setText(qv::showDate(d)); }
std::optional<QDate> DateEdit::date() const { return qv::parseDate(text()); }
// Tells an empty box from an invalid date, since date() gives no value for both.
bool DateEdit::isBlank() const { return qv::trimmed(text()).isEmpty(); }

AmountEdit::AmountEdit(QWidget* parent, bool allowMinus) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
    qv::ui::installKeyFilter(this, allowMinus ? qv::ui::KeyFilter::SignedDecimal : qv::ui::KeyFilter::Decimal);
}

void AmountEdit::setAmount(double v) { setText(qv::money2(v)); }
std::optional<double> AmountEdit::amount() const { return qv::parseNumber(text()); }
