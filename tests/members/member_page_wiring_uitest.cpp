/*
 * Puts one member into the database, makes it the current row of the member list and checks that
 * two buttons and three menu actions open their dialogs in click order.
 */
#include "app/TmainForm.h"
#include "data/OstrelDM.h"
#include "members/member_list_page.h"
#include "support/ui_support.h"

#include <QAction>
#include <QPushButton>

using namespace qv;

class MemberPageWiring : public test::UiFixture {};

// The recharge buttons and the card-service menu open their windows for the highlighted member.
TEST_F(MemberPageWiring, ButtonsAndMenuOpenTheirWindowsForTheHighlightedMember)
{
    data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],"
                    "[累计消费],[剩余次数]) values('1001','张三','普通会员','','不优惠',0,'可用',50,0,0)");
    login();
    mainForm->switchMode(2);
    auto* page = static_cast<MemberListPage*>(mainForm->page(1));
    page->openLists();
    // The row must be current before the clicks, because the windows open for the highlighted
    // member.
    ASSERT_TRUE(OstrelDMForm->ADODS_hyxx.locate("会员卡号", "1001"));

    page->rechargeButton->click();
    page->countRechargeButton->click();
    page->N17->trigger();
    page->N18->trigger();
    page->N19->trigger();
    EXPECT_EQ(dialogsShown, QStringList({"hyxfForm", "hyjcczForm", "hyhkForm", "hykzzForm", "hykxxForm"}));
}
