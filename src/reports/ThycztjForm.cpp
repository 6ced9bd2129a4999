/*
 * Sets up PeriodListDialog for card recharges with its captions, data set, report function and two
 * column names; OstrelDMForm must exist before the window is made.
 */
#include "reports/ThycztjForm.h"

#include "data/OstrelDM.h"
#include "reports/statistics_reports.h"

ThycztjForm* hycztjForm = nullptr;

ThycztjForm::ThycztjForm(QWidget* parent)
    : PeriodListDialog({QStringLiteral("会员充值统计"), QStringLiteral("hycztjForm"), QStringLiteral("充值日期："), true,
                        &OstrelDMForm->ADOQ_hycz, QStringLiteral("充值时间："), qv::stats::rechargeReport,
                        QStringLiteral("会员充值统计表"), {QStringLiteral("交费金额"), QStringLiteral("优惠金额")}},
                       parent)
{
}
