/*
 * Draws the statistics menu, with eight buttons in two columns that each lead to one statistics
 * window. A table in the constructor ties a button member to its caption and to a function
 * returning the window; a click calls that function and hands the result to openStatistics. The
 * windows are reached through global pointers, so this class neither creates nor owns them.
 */
#include "reports/TtjbbForm.h"

#include "reports/TdhsptjForm.h"
#include "reports/ThycztjForm.h"
#include "reports/ThyqktjForm.h"
#include "reports/ThyxftjForm.h"
#include "reports/TkcsptjForm.h"
#include "reports/TspxftjForm.h"
#include "reports/TygtctjForm.h"
#include "reports/TzhtjForm.h"
#include "reports/stats_dialog_ui.h"
#include "widgets/shape_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <functional>

TtjbbForm* tjbbForm = nullptr;

TtjbbForm::TtjbbForm(QWidget* parent) : QvDialog(QStringLiteral("统计报表"), parent)
{
    setObjectName(QStringLiteral("tjbbForm"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(60, 70, 60, 50);
    g->setHorizontalSpacing(60);
    g->setVerticalSpacing(22);
    auto* heading = new QLabel(QStringLiteral("统计报表"), this);
    QFont f = heading->font();
    f.setPointSize(20);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("color: rgb(30,70,120); background: transparent;"));
    g->addWidget(heading, 0, 0, 1, 2);
    struct Entry {
        ShapeButton** button;
        const char* caption;
        std::function<StatsDialog*()> form;  // the window, created after the hub
    };
    const Entry entries[] = {
        {&memberStatusButton, "会员情况统计", []() -> StatsDialog* { return hyqktjForm; }},
        {&memberSpendingButton, "会员消费统计", []() -> StatsDialog* { return hyxftjForm; }},
        {&rechargeButton, "会员充值统计", []() -> StatsDialog* { return hycztjForm; }},
        {&redemptionButton, "兑换商品统计", []() -> StatsDialog* { return dhsptjForm; }},
        {&stockButton, "库存商品统计", []() -> StatsDialog* { return kcsptjForm; }},
        {&goodsSalesButton, "商品消费统计", []() -> StatsDialog* { return spxftjForm; }},
        {&overviewButton, "综合统计", []() -> StatsDialog* { return zhtjForm; }},
        {&commissionButton, "员工提成统计", []() -> StatsDialog* { return ygtctjForm; }},
    };
    int i = 0;
    for (const Entry& e : entries) {
        const QString caption = QString::fromUtf8(e.caption);
        auto* b = new ShapeButton(caption, this);
        b->setAccessibleName(caption);
        b->setFixedSize(180, 46);
        *e.button = b;
        // Fills column by column below the heading in row 0: i = 3 gives row 4, column 0, and i =
        // 4 starts again at row 1, column 1.
        g->addWidget(b, 1 + i % 4, i / 4);
        // The function is copied into the handler because entries is gone once the constructor
        // returns.
        connect(b, &QPushButton::clicked, this, [form = e.form] { openStatistics(form()); });
        ++i;
    }
    finishSetup(false);
}

void TtjbbForm::openStatistics(StatsDialog* form)
{
    // A window pointer that is still null makes the click do nothing.
    if (!form) return;
    {
        // This block closes before showModal, otherwise the hourglass would last as long as the
        // window is open.
        qv::ui::BusyCursor busy;
        form->prime();
    }
    form->showModal();
}

void TtjbbForm::paintEvent(QPaintEvent*)
{
    // The background picture: a sky-blue wash with a few soft bars standing for a chart.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(rect().topLeft(), rect().bottomLeft());
    sky.setColorAt(0, QColor(236, 246, 253));
    sky.setColorAt(1, QColor(184, 214, 238));
    p.fillRect(rect(), sky);
    p.setPen(Qt::NoPen);
    const int base = height() - 18;
    const int heights[] = {60, 110, 85, 150, 120, 185, 140};
    // Seven bars, 26 wide at steps of 40, reach from 140 left of the centre to 126 right of it,
    // all standing 18 above the bottom edge.
    for (int k = 0; k < 7; ++k) {
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawRoundedRect(QRectF(width() / 2.0 - 140 + k * 40, base - heights[k], 26, heights[k]), 4, 4);
    }
}
