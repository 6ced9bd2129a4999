#pragma once
#include "widgets/dialog_base.h"

#include <optional>

class QLineEdit;
class QPushButton;

// 储值卡等级设置: adds a card level or modifies the one chosen in the level list.
class TczkdjForm : public QvDialog {
    Q_OBJECT
public:
    explicit TczkdjForm(QWidget* parent = nullptr);
    // Empty boxes, add mode.
    void openAdd();
    // Boxes filled from the level with this 编号 (rates shown "0.00"), modify mode.
    void openModify(int id);

    QLineEdit* Edit1;  // 会员卡编号
    QLineEdit* Edit2;  // 会员卡级别
    QLineEdit* Edit3;  // 服务类折扣
    QLineEdit* Edit4;  // 产品类折扣
    QLineEdit* Edit5;  // 积分区间 lower bound
    QLineEdit* Edit6;  // 积分区间 upper bound
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消

    void BitBtn1Click();
    bool isModifying() const { return m_id.has_value(); }

private:
    std::optional<int> m_id;
};

extern TczkdjForm* czkdjForm;
