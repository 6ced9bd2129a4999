#pragma once
// Date edit ("yyyy-MM-dd", may be empty) and amount edit (decimal keys only).
#include <QDate>
#include <QLineEdit>

#include <optional>

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    void setDate(const QDate& d);
    // No value when the box is empty or does not hold a valid date.
    std::optional<QDate> date() const;
    bool isBlank() const;
};

class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr, bool allowMinus = false);
    void setAmount(double v);
    std::optional<double> amount() const;
};
