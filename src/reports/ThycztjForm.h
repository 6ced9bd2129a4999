#pragma once
// 会员充值统计: the stored-value recharges of a period.
#include "reports/period_list_ui.h"

class ThycztjForm : public PeriodListDialog {
    Q_OBJECT
public:
    explicit ThycztjForm(QWidget* parent = nullptr);
};

extern ThycztjForm* hycztjForm;
