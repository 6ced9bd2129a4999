#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "members/ThyhkForm.h"
#include "members/ThykzzForm.h"
#include "members/ThymmForm.h"
#include "members/ThyxfForm.h"
#include "members/card_services_ui.h"
#include "members/pick_list_ui.h"
#include "support/ui_support.h"
#include "widgets/edits.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qv;
using qv::ui::MessageIcon;

class CardWindows : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        add("S1", 123.45, "可用", "9");
        add("S2", 10, "可用", "");
        add("S3", 5, "不可用", "");
        data->db().exec("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
                        "values('2','存十送一','存款优惠',1.1,0,0,'实际款=所付存款*1.1',1)");
        data->db().exec("update [会员信息] set [优惠方式]='存十送一' where [会员卡号]='S2'");
    }
    void add(const QString& card, double balance, const QString& state, const QString& password)
    {
        data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[当前状态],[卡内余额],[累计消费]) "
                        "values(:k,:n,'普通会员',:p,'不优惠',:s,:b,0)",
                        {{"k", card}, {"n", "会员" + card}, {"p", password}, {"s", state}, {"b", balance}});
    }
    double balance(const QString& card)
    {
        return data->db().scalar("select [卡内余额] from [会员信息] where [会员卡号]=:k", {{"k", card}}).toDouble();
    }
};

TEST_F(CardWindows, TransferSearchesCardNumbersOnlyAndAsksThePassword)
{
    QString passwordTyped = "8";
    scripts["hymmForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThymmForm*>(d);
        EXPECT_EQ(f->windowTitle(), "验证密码");
        EXPECT_EQ(f->Edit1->text(), "S1");
        f->Edit3->setText(passwordTyped);
        f->BitBtn1->click();
        if (f->result() != QDialog::Accepted) f->BitBtn2->click();
        return f->result();
    };
    scripts["hykzzForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThykzzForm*>(d);
        EXPECT_EQ(f->Edit3->text(), "123.45元");
        EXPECT_TRUE(f->RadioButton1->isChecked());
        EXPECT_FALSE(f->Edit6->isEnabled());
        f->BitBtn1->click();
        EXPECT_EQ(messages.last().text, "请选择转入的会员卡号！");
        f->Edit5->setText("会员");  // a name fragment finds nothing
        f->BitBtn3->click();
        EXPECT_EQ(OstrelDMForm->ADODS_zrhy.recordCount(), 0);
        f->Edit5->setText("S2");
        f->BitBtn3->click();
        EXPECT_EQ(OstrelDMForm->ADODS_zrhy.recordCount(), 1);
        f->MemberList->OkButton->click();
        EXPECT_EQ(f->Edit7->text(), "S2");
        EXPECT_EQ(f->Edit9->text(), "10.00元");
        EXPECT_TRUE(f->Edit5->text().isEmpty());
        f->BitBtn1->click();  // wrong password
        EXPECT_EQ(messages.last().text, "会员密码不正确，无法正常转帐！");
        passwordTyped = "9";
        f->BitBtn1->click();
        return f->result();
    };
    ui::openTransfer("S1");
    QStringList texts;
    for (const auto& m : messages) texts << m.text;
    EXPECT_EQ(texts, (QStringList{"请选择转入的会员卡号！", "会员密码不正确！", "会员密码不正确，无法正常转帐！", "会员转帐成功！"}));
    EXPECT_DOUBLE_EQ(balance("S1"), 0);
    EXPECT_DOUBLE_EQ(balance("S2"), 133.45);

    ui::openTransfer("S3");
    EXPECT_EQ(lastMessage(), "该会员卡状态为不可用，不能转帐！");
}

TEST_F(CardWindows, LossThroughThePasswordWindow)
{
    scripts["hymmForm"] = [](QDialog* d) {
        auto* f = static_cast<ThymmForm*>(d);
        EXPECT_EQ(f->windowTitle(), "会员卡挂失");
        f->BitBtn1->click();  // no password: an empty box passes
        return f->result();
    };
    ui::reportLoss("S2");
    EXPECT_EQ(lastMessage(), "会员卡挂失成功！");
    ui::reportLoss("S2");
    EXPECT_EQ(lastMessage(), "该会员卡已挂失！");
    EXPECT_EQ(data->db().scalar("select [当前状态] from [会员信息] where [会员卡号]='S2'").toString(), "不可用");
    EXPECT_TRUE(ui::verifyMemberPassword("S2", "会员S2"));  // no password: no window
}

TEST_F(CardWindows, RechargeProposesTheCreditAndTheCashierMayOverwriteIt)
{
    scripts["hyxfForm"] = [](QDialog* d) {
        auto* f = static_cast<ThyxfForm*>(d);
        EXPECT_EQ(f->Edit3->text(), "实际款=所付存款*1.1");
        EXPECT_EQ(f->Edit4->text(), "10.00元");
        f->Edit5->setText("100");
        EXPECT_EQ(f->Edit6->text(), "110");
        f->Edit6->setText("120");
        f->Edit5->setText("abc");
        f->BitBtn1->click();
        f->Edit5->setText("100");
        EXPECT_EQ(f->Edit6->text(), "110");
        f->Edit6->setText("120");
        f->BitBtn1->click();
        return f->result();
    };
    EXPECT_TRUE(hyxfForm->openFor("S2"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "续费金额必须是数字！");
    EXPECT_DOUBLE_EQ(balance("S2"), 130);
    EXPECT_DOUBLE_EQ(data->db().scalar("select [优惠金额] from [会员充值] where [会员卡号]='S2'").toDouble(), 20);
    ui::openRecharge("S3");
    EXPECT_EQ(lastMessage(), "该会员卡的状态是不可用，不能续费！");
}

TEST_F(CardWindows, ReplacingTheCardShownOnTheFrontShowsItUnderTheNewNumber)
{
    login();
    ASSERT_TRUE(cashierFront->loadMember("S2", true));
    scripts["hyhkForm"] = [](QDialog* d) {
        auto* f = static_cast<ThyhkForm*>(d);
        f->Edit7->setText(" S9 ");
        f->BitBtn1->click();
        return f->result();
    };
    ui::openReplacement("S2");
    EXPECT_EQ(lastMessage(), "会员换卡成功！");
    EXPECT_EQ(currentMember().card(), "S9");
}
