// A filter or button row that wraps: one line where there is room, more lines on a narrow
// window, each caption with its field, the buttons after a stretch at the right end of their line.
#include "widgets/flow_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
struct Row {
    QWidget window;
    FlowLayout* flow = new FlowLayout(&window, 6, 4);
    QLabel* caption = new QLabel(QStringLiteral("会员卡号："), &window);
    QLineEdit* field = new QLineEdit(&window);
    QPushButton* query = new QPushButton(QStringLiteral("查询"), &window);
    QPushButton* exit = new QPushButton(QStringLiteral("退出"), &window);
    Row()
    {
        flow->setContentsMargins(0, 0, 0, 0);
        field->setFixedWidth(200);
        query->setFixedWidth(80);
        exit->setFixedWidth(80);
        flow->addCaptioned(caption, field);
        flow->addStretch();
        flow->addWidget(query);
        flow->addWidget(exit);
    }
    void layOut(int width)
    {
        window.resize(width, flow->heightForWidth(width));
        flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width)));
    }
};
} // namespace

TEST(FlowLayout, OneLineWhereThereIsRoomTheButtonsAtItsRightEnd)
{
    Row r;
    const int wide = r.flow->sizeHint().width() + 200;
    r.layOut(wide);
    EXPECT_EQ(r.caption->y(), r.query->y());
    EXPECT_EQ(r.exit->geometry().right(), wide - 1);
    EXPECT_EQ(r.query->geometry().right() + 6 + 1, r.exit->x());
    EXPECT_EQ(r.caption->geometry().right() + 6 + 1, r.field->x());
}

TEST(FlowLayout, ANarrowRowWrapsKeepingEachCaptionWithItsFieldAndTheButtonsRight)
{
    Row r;
    const int narrow = r.field->width() + r.caption->sizeHint().width() + 6 + 10;
    EXPECT_LE(r.flow->minimumSize().width(), narrow);
    EXPECT_GT(r.flow->sizeHint().width(), narrow);
    r.layOut(narrow);
    EXPECT_EQ(r.caption->y() + r.caption->height() / 2, r.field->y() + r.field->height() / 2);  // one line
    EXPECT_GT(r.query->y(), r.field->geometry().bottom());  // the buttons on the next line
    EXPECT_EQ(r.exit->geometry().right(), narrow - 1);       // still at the right end
    EXPECT_GE(r.flow->heightForWidth(narrow), r.field->height() + 4 + r.query->height());
    EXPECT_LT(r.flow->heightForWidth(r.flow->sizeHint().width()), r.flow->heightForWidth(narrow));
}
