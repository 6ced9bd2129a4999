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

    QRadioButton* RadioButton1;  // 商品进货
    QRadioButton* RadioButton2;  // 商品退货
    QLabel* Label1;              // 进货数量： / 退货数量：
    QLineEdit* Edit1;            // quantity
    QLineEdit* Edit2;            // 备注
    QLabel* LabelCode;
    QLabel* LabelName;
    QLabel* LabelBuy;
    QLabel* LabelSale;
    QLabel* LabelStock;
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消
    void BitBtn1Click();
    void RadioButtonClick();

private:
    int m_id = 0;
    QString m_code;
    QString m_category;
    double m_stock = 0;
};

extern TspjthForm* spjthForm;
