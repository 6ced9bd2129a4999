#pragma once
#include "widgets/dialog_base.h"

#include <optional>

class AmountEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// 自定义单价: one line of the bill at a rate typed on the spot, not bounded by the item's lowest
// rate.
class TzdydjForm : public QvDialog {
    Q_OBJECT
public:
    explicit TzdydjForm(QWidget* parent = nullptr);

    // The line appended by 确定.
    struct Added {
        double quantity = 0;
        double rate = 1;
        int mark = 0;
        QString quantityText;  // trimmed, for the commission split
    };
    // Prepares the window for the item and shows it modally.
    std::optional<Added> price(const QString& code, const QString& name, double price, double rate);

    QLabel* codeLabel;
    QLabel* nameLabel;
    QLabel* priceLabel;  // 商品原价
    QLineEdit* rateEdit;
    QLineEdit* quantityEdit;
    AmountEdit* unitPriceEdit;  // 折后单价
    QPushButton* okButton;
    QPushButton* cancelButton;

    void rateChanged();
    void okClicked();

private:
    QString m_code, m_name;
    double m_price = 0;
    Added m_added;
};

extern TzdydjForm* zdydjForm;
