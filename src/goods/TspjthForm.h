/*
 * Declares the dialog that takes stock of one goods item in or sends it back. GoodsPage copies the
 * current goods row into it with prepare() and then shows it, so prepare() has to come before each
 * showing.
 */
#pragma once
#include "widgets/dialog_base.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 商品进退货: a receipt from, or a return to, the supplier of the current goods row.
class TspjthForm : public QvDialog {
    Q_OBJECT
public:
    explicit TspjthForm(QWidget* parent = nullptr);
    void prepare(int id, const QString& code, const QString& name, double buyPrice, double salePrice,
                 double stock, const QString& category);

    QRadioButton* stockInRadio;
    QRadioButton* returnRadio;
    QLabel* quantityLabel;
    QLineEdit* quantityEdit;
    QLineEdit* noteEdit;
    QLabel* codeLabel;
    QLabel* nameLabel;
    QLabel* buyPriceLabel;
    QLabel* salePriceLabel;
    QLabel* stockLabel;
    QPushButton* okButton;
    QPushButton* cancelButton;
    void okClicked();
    void directionChanged();

private:
    int m_id = 0;
    QString m_code;
    QString m_category;
    double m_stock = 0;
};

extern TspjthForm* spjthForm;
