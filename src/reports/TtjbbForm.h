#pragma once
// 统计报表: the statistics hub, eight rounded buttons each priming and opening its window.
#include "widgets/dialog_base.h"

class ShapeButton;
class StatsDialog;

class TtjbbForm : public QvDialog {
    Q_OBJECT
public:
    explicit TtjbbForm(QWidget* parent = nullptr);

    ShapeButton* memberStatusButton;    // 会员情况统计
    ShapeButton* memberSpendingButton;  // 会员消费统计
    ShapeButton* rechargeButton;        // 会员充值统计
    ShapeButton* redemptionButton;      // 兑换商品统计
    ShapeButton* stockButton;           // 库存商品统计
    ShapeButton* goodsSalesButton;      // 商品消费统计
    ShapeButton* overviewButton;        // 综合统计
    ShapeButton* commissionButton;      // 员工提成统计

    // Primes the window under the hourglass, then shows it modally.
    static void openStatistics(StatsDialog* form);

protected:
    void paintEvent(QPaintEvent* e) override;
};

extern TtjbbForm* tjbbForm;
