#pragma once
// 兑换商品统计: the redemptions of points for gifts in a period.
#include "reports/period_list_ui.h"

class TdhsptjForm : public PeriodListDialog {
    Q_OBJECT
public:
    explicit TdhsptjForm(QWidget* parent = nullptr);
};

extern TdhsptjForm* dhsptjForm;
