// The recharge window keeps a pasted negative out of its amount boxes and refuses one that got in.
#include "members/TjcxfForm.h"
#include "members/ThyxfForm.h"
#include "data/OstrelDM.h"
#include "support/ui_support.h"
#include "widgets/edits.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

using namespace qv;

// Seeds one card, C1, with a balance of 50 and a cash-back mode, so a recharge that slips through
// shows up as a changed balance or a new row.
class RechargePaste : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // The card row below refers to this mode by its name, 满千返百, so the two strings must stay
        // identical.
        data->db().exec("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
                        "values('3','满千返百','消费金额转现金',0,1000,100,'累计消费1000元，转换现金100元',2)");
        data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[当前状态],[卡内余额]) "
                        "values('C1','张三','普通会员','','满千返百','可用',50)");
    }
    double balance() { return data->db().scalar("select [卡内余额] from [会员信息] where [会员卡号]='C1'").toDouble(); }
};

TEST_F(RechargePaste, APastedNegativeIsKeptOutAndOneThatGotInIsRefusedNamingTheField)
{
    // Registered before openFor, because the script has to drive the dialog while that call is
    // still running.
    scripts["hyxfForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxfForm*>(d);
        f->paidEdit->setText("100");
        EXPECT_EQ(f->creditedEdit->text(), "100");  // a cash-back mode proposes the paid amount
        QApplication::clipboard()->setText("-100");
        // With the whole text selected, an accepted paste would replace 100 with -100; an
        // unchanged 100 means the paste was dropped.
        f->paidEdit->selectAll();
        f->paidEdit->paste();
        EXPECT_EQ(f->paidEdit->text(), "100");
        f->creditedEdit->selectAll();
        f->creditedEdit->paste();
        EXPECT_EQ(f->creditedEdit->text(), "100");
        f->paidEdit->setText("-100");  // past the box by other means
        f->okButton->click();
        EXPECT_EQ(lastMessage(), "续费金额不能是负数！");
        EXPECT_EQ(f->focusWidget(), f->paidEdit);
        // Paid goes back to a valid value first, leaving credited as the only bad field. The order
        // matters: setting paid also rewrites credited, which would overwrite the -5.
        f->paidEdit->setText("100");
        f->creditedEdit->setText("-5");
        f->okButton->click();
        EXPECT_EQ(lastMessage(), "实际续费不能是负数！");
        EXPECT_EQ(f->focusWidget(), f->creditedEdit);
        f->cancelButton->click();
        return f->result();
    };
    EXPECT_FALSE(hyxfForm->openFor("C1"));
    // One message per refused OK click; cancelling adds none.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(balance(), 50);
    EXPECT_EQ(data->db().scalar("select count(*) from [会员充值]").toInt(), 0);
}

TEST_F(RechargePaste, TheCountItemDialogRefusesNegativesAndHugeCountsNamingTheField)
{
    struct Case { const char* uses; const char* paid; const char* message; bool focusUses; };
    // Each row has a single bad field, so the message and focus can only come from that one.
    // 99999999999 is above 2147483647, the largest 32-bit signed int.
    const Case cases[] = {
        {"-3", "30", "可用次数不能是负数！", true},
        {"99999999999", "30", "可用次数不能大于2147483647！", true},
        {"3", "-30", "此次交费不能是负数！", false},
    };
    for (const Case& c : cases) {
        // Emptied per case so the count of 1 below covers this row alone.
        messages.clear();
        scripts["jcxfForm"] = [&](QDialog* d) {
            auto* f = static_cast<TjcxfForm*>(d);
            f->serviceCodeEdit->setText("S01");
            f->serviceNameEdit->setText("洗头");
            f->usesEdit->setText(c.uses);
            f->paidEdit->setText(c.paid);
            f->okButton->click();
            EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
            EXPECT_EQ(f->focusWidget(), c.focusUses ? static_cast<QWidget*>(f->usesEdit) : f->paidEdit);
            f->cancelButton->click();
            return f->result();
        };
        jcxfForm->openAdd();
        EXPECT_EQ(messages.size(), 1) << c.message;
    }
    // Checked once after the loop: a row saved by any of the three cases would still be here.
    EXPECT_EQ(data->db().scalar("select count(*) from [临时计次充值]").toInt(), 0);
}
