/*
 * Sets up PeriodListDialog for gift redemptions with its captions, data set, report function and
 * two column names; OstrelDMForm must exist before the window is made.
 */
#include "reports/TdhsptjForm.h"

#include "data/OstrelDM.h"
#include "reports/statistics_reports.h"

TdhsptjForm* dhsptjForm = nullptr;

TdhsptjForm::TdhsptjForm(QWidget* parent)
    : PeriodListDialog({QStringLiteral("兑换商品统计"), QStringLiteral("dhsptjForm"), QStringLiteral("兑换日期："), false,
                        &OstrelDMForm->ADOQ_dhsptj, QStringLiteral("兑换时间："), qv::stats::redemptionReport,
                        QStringLiteral("兑换商品统计表"), {QStringLiteral("兑换数量"), QStringLiteral("兑换分数")}},
                       parent)
{
}
