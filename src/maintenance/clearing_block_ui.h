#pragma once
// The block "清除数据：" of the other-settings page: consumption lines and redemptions of a date
// range, and the reset of every member's points and accumulated consumption. Super user only.
#include <QGroupBox>

class DateEdit;
class QCheckBox;
class QPushButton;

namespace qv {
struct RangeClearing;
}

class ClearingBlock : public QGroupBox {
    Q_OBJECT
public:
    explicit ClearingBlock(QWidget* parent = nullptr);
    // As the main window opens: nothing ticked, every date today.
    void reset();
    qv::RangeClearing entered() const;

    QCheckBox* billsCheck;        // 清除会员消费记录
    DateEdit* billsFromEdit;      // 从
    DateEdit* billsToEdit;        // 至
    QCheckBox* redemptionsCheck;  // 清除会员兑换商品记录
    DateEdit* redemptionsFromEdit;
    DateEdit* redemptionsToEdit;
    QCheckBox* pointsCheck;       // 清除会员积分和累计消费金额
    QPushButton* okButton;        // 确定

    void BitBtn50Click();
};
