// Values shown in labels are read on the accessibility bus with their caption.
#include "checkout/cashier_front_page.h"
#include "data/OstrelDM.h"
#include "support/ui_support.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace qv;

namespace {
// A widget without an interface gives "(none)", so the comparison fails with a readable text
// instead of a null pointer being used.
QString accessible(QWidget* w, QAccessible::Text t = QAccessible::Name)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(t) : QString("(none)");
}
} // namespace

class ValueLabels : public test::UiFixture {};

TEST_F(ValueLabels, TheCashierFrontsMemberPanelIsReadAsCaptionAndValue)
{
    data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[优惠方式],[会员积分],[当前状态],[卡内余额],[剩余次数]) "
                    "values('1001','张三','普通会员','不优惠',120,'可用',133.45,8)");
    cashierFront->cardEdit->setText("1001");
    // Return in the card box brings up the member inserted above. The labels are checked right
    // after it, so they must be filled by the time keyClick returns.
    QTest::keyClick(cashierFront->cardEdit, Qt::Key_Return);
    EXPECT_EQ(accessible(cashierFront->balanceLabel), "卡内余额：133.45元");
    // Name joins the caption and the value, while Value holds the value alone, without the
    // caption.
    EXPECT_EQ(accessible(cashierFront->balanceLabel, QAccessible::Value), "133.45元");
    EXPECT_EQ(accessible(cashierFront->pointsLabel), "会员积分：120分");
    EXPECT_EQ(accessible(cashierFront->remainingLabel), "卡内剩余次数：8次");
    EXPECT_EQ(accessible(cashierFront->nameLabel), "会员姓名：张三");
    // The name follows the value as it changes.
    cashierFront->balanceLabel->setText("0.00元");
    EXPECT_EQ(accessible(cashierFront->balanceLabel), "卡内余额：0.00元");
}

TEST_F(ValueLabels, OnlyALabelThatIsTheBuddyOfACaptionIsAValue)
{
    QWidget w;
    auto* caption = new QLabel("库存数量：", &w);
    auto* value = new QLabel("12", &w);
    // The buddy link is what sets this label apart from the plain one below; both are ordinary
    // labels with the same parent.
    caption->setBuddy(value);
    auto* plain = new QLabel("说明文字", &w);
    auto* edit = new QLineEdit(&w);
    auto* editCaption = new QLabel("备注：", &w);
    editCaption->setBuddy(edit);
    EXPECT_EQ(accessible(value), "库存数量：12");
    EXPECT_EQ(accessible(plain), "说明文字");
    // Having a buddy does not turn the caption itself into a value: it keeps its own text as its
    // name.
    EXPECT_EQ(accessible(caption), "库存数量：");
    EXPECT_EQ(accessible(edit, QAccessible::Value), "");  // an edit keeps its own interface: no caption in its value
    EXPECT_EQ(QAccessible::queryAccessibleInterface(edit)->role(), QAccessible::EditableText);
}
