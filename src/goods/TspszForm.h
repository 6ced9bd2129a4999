#pragma once
#include "widgets/dialog_base.h"

class AmountEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// 商品信息设置: one goods or service item, added or changed.
class TspszForm : public QvDialog {
    Q_OBJECT
public:
    explicit TspszForm(QWidget* parent = nullptr);
    void prepareAdd();
    // From the current row of the goods list.
    void prepareModify();
    bool adding() const { return m_adding; }

    QComboBox* ComboBox1;     // 所属类别
    QLineEdit* Edit1;         // 商品编号
    QLineEdit* Edit2;         // 商品名称
    AmountEdit* CurrencyEdit1;  // 预售单价
    AmountEdit* CurrencyEdit2;  // 进货单价
    QLineEdit* Edit3;         // 单位
    QLineEdit* Edit4;         // 商品数量
    QLineEdit* Edit5;         // 最低折扣
    QComboBox* ComboBox2;     // 提成方式
    QLabel* Label10;          // 提成比例： / 提成金额：
    QLineEdit* Edit6;         // 提成比例/金额
    QLabel* Label11;          // % / 元
    QLabel* Memo1;            // the note on the minimum rate
    QPushButton* BitBtn1;     // 保存
    QPushButton* BitBtn2;     // 取消
    QPushButton* BitBtn3;     // 说明 / 隐藏

    void BitBtn1Click();
    void BitBtn3Click();
    void ComboBox2Change();

private:
    void fillCategories(const QString& select);
    void setNoteShown(bool shown);

    bool m_adding = true;
    int m_id = 0;
};

extern TspszForm* spszForm;
