/*
 * Drives the count-bill and goods-return windows from the cashier front, and checks what they
 * write to the database and show on the front. The fixture seeds a member, two goods services, one
 * product and an employee, then loads the member. A test registers a script under a dialog's name
 * before it clicks the button that opens that dialog; the script works the window while the click
 * is still running and returns the dialog's result. Entries made in the windows sit in temporary
 * lists until the outer window is confirmed, so the tests compare those lists, the stored tables
 * and the front's labels.
 */
#include "checkout/ThythForm.h"
#include "checkout/TxfcsForm.h"
#include "checkout/TxfcssForm.h"
#include "checkout/TygtcForm.h"
#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "checkout/goods_search_panel_ui.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qv;
using qv::ui::MessageIcon;

namespace {

// Fixture with member M1 already loaded on the front. The expected amounts in the tests follow
// from the rows seeded here, so a changed price, discount or count of uses changes them too.
class CountAndReturn : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        login();
        setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        Database& db = data->db();
        // A product is charged at 0.8 of its price and a service at 0.9. The return test relies on
        // the first: 30 × 0.8 = 24 for one 茶叶.
        db.exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                "values('02','银卡',0.9,0.8,0,99999)");
        // The 8 uses on the card equal the 5 and 3 left on the two services seeded below. A count
        // bill lowers both places, so they have to start in agreement.
        db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],[累计消费],"
                "[剩余次数],[自动升级]) values('M1','张三','银卡','','不优惠',20,'可用',200,500,8,0)");
        // 按摩 carries a commission of 10 and therefore opens the split window; 足浴 carries 0 and
        // does not. The stock of 10 for P1 is the starting point for the return.
        db.exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) values"
                "('P1','茶叶',30,10,0,0,'饮料',0),('S1','按摩',50,0,0,10,'服务类',1),('S2','足浴',80,0,0,0,'服务类',0)");
        db.exec("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) values"
                "('M1','S1','按摩',250,5,'2024-01-01 10:00:00'),('M1','S2','足浴',240,3,'2024-02-01 10:00:00')");
        db.exec("insert into [员工信息] ([员工姓名]) values('小王')");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a front without a member.
        ASSERT_TRUE(cashierFront->loadMember("M1", true));
    }
    // Returns a single value. Several queries on 会员消费 have no where clause, which works because
    // the fixture seeds no bills and a test writes at most one.
    QVariant value(const QString& sql) { return data->db().scalar(sql); }
    // The point is in viewport coordinates, so the click has to be sent to the grid's viewport and
    // not to the grid itself.
    QPoint cell(DataGrid* g, int row, int column) { return g->visualRect(g->model()->index(row, column)).center(); }
    // Clicks the row of the count-card grid; the per-service window runs `body`.
    void clickService(int row, std::function<void(TxfcssForm*)> body)
    {
        // Replaces the script of the previous call, so consecutive calls can treat the window
        // differently. The body is captured by value and stays usable for as long as the script is
        // registered.
        scripts["xfcssForm"] = [body](QDialog* d) {
            body(static_cast<TxfcssForm*>(d));
            return d->result();
        };
        DataGrid* g = xfcsForm->servicesGrid;
        // Column 2 is clicked because column 1 is hidden and has no area to hit. The per-service
        // window opens and closes inside this click, so the caller can check the outcome on the
        // next line.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(g, row, 2));
    }
};

} // namespace

// Takes the refusals in turn: no member, password not confirmed, no uses left. Buttons and menu
// actions are mixed so that both ways of starting are exercised.
TEST_F(CountAndReturn, TheFrontRefusesBothWithoutAMemberAndAWrongPassword)
{
    // Undoes the member loaded by SetUp; the later steps have to load M1 again.
    cashierFront->clearButton->click();
    cashierFront->countBillButton->click();
    EXPECT_EQ(lastMessage(), "不能增加消费，请选择会员！");
    cashierFront->returnAction->trigger();
    EXPECT_EQ(lastMessage(), "不能进行会员退货，请选择会员！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);

    // A member password that is not confirmed opens neither window.
    data->db().exec("update [会员信息] set [会员密码]='1234' where [会员卡号]='M1'");
    ASSERT_TRUE(cashierFront->loadMember("M1", true));
    cashierFront->countBillAction->trigger();
    EXPECT_EQ(lastMessage(), "密码错误，请重新输入！");
    cashierFront->returnButton->click();
    EXPECT_EQ(lastMessage(), "密码错误，请重新输入！");
    EXPECT_FALSE(dialogsShown.contains("xfcsForm"));
    EXPECT_FALSE(dialogsShown.contains("hythForm"));

    // No uses left on the card, although a service still shows some.
    data->db().exec("update [会员信息] set [会员密码]='',[剩余次数]=0 where [会员卡号]='M1'");
    // The password is emptied as well, so the refusal that follows can come from the count of uses
    // and not from the password.
    ASSERT_TRUE(cashierFront->loadMember("M1", true));
    cashierFront->countBillButton->click();
    EXPECT_EQ(lastMessage(), "次数已用完，不能增加消费！");
    EXPECT_FALSE(dialogsShown.contains("xfcsForm"));
}

// A member that cannot be read when a bill, count bill or return starts: the database error
// alone, not a wrong password, and no window opens.
TEST_F(CountAndReturn, ADatabaseErrorReadingThePasswordIsNotAWrongPassword)
{
    // The member is given a password and loaded while the table can still be read. Renaming the
    // table afterwards makes the read at the start of a bill fail.
    data->db().exec("update [会员信息] set [会员密码]='1234' where [会员卡号]='M1'");
    ASSERT_TRUE(cashierFront->loadMember("M1", true));
    data->db().exec("alter table [会员信息] rename to [会员信息_旧]");
    for (QPushButton* start : {cashierFront->addBillButton, cashierFront->countBillButton, cashierFront->returnButton}) {
        // Both records are emptied for every button, so the count of one message and the empty
        // dialog list apply to that button alone.
        messages.clear();
        dialogsShown.clear();
        start->click();
        // Fatal because the next lines index messages[0].
        ASSERT_EQ(messages.size(), 1) << start->text().toStdString();
        EXPECT_EQ(messages[0].icon, MessageIcon::Error);
        EXPECT_TRUE(messages[0].text.contains("会员信息")) << messages[0].text.toStdString();
        EXPECT_TRUE(dialogsShown.isEmpty()) << dialogsShown.join(",").toStdString();
    }
    data->db().exec("alter table [会员信息_旧] rename to [会员信息]");
}

// Takes 3 uses of 足浴 and 2 of 按摩. The bill therefore holds 5, the card goes from 8 to 3, 按摩 from 5
// to 3 and 足浴 from 3 to 0.
TEST_F(CountAndReturn, ACountBillOfTwoServicesWithACommissionSplit)
{
    // Scripts nest here: the count window's script clicks a row, which runs the per-service
    // script, whose 确定 opens the split window for 按摩.
    scripts["xfcsForm"] = [this](QDialog* d) {
        TxfcsForm* w = xfcsForm;
        EXPECT_EQ(d->windowTitle(), "消费次数");
        EXPECT_EQ(w->cardLabel->text(), "M1");
        EXPECT_EQ(w->nameLabel->text(), "张三");
        EXPECT_TRUE(w->servicesGrid->isColumnHidden(1));  // 服务编号
        EXPECT_TRUE(w->servicesGrid->isColumnHidden(6));  // 标记编号
        EXPECT_TRUE(w->servicesGrid->isCheckBoxColumn(0));
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfcs.recordCount(), 2);

        // 足浴 (3 left): 4 is refused with the focus on the uses, then unticking sets 0 and 取消 keeps the row.
        clickService(1, [this](TxfcssForm* s) {
            EXPECT_EQ(s->windowTitle(), "计次消费");
            EXPECT_EQ(s->serviceLabel->text(), "足浴");
            EXPECT_TRUE(s->usedCheck->isChecked());
            EXPECT_EQ(s->usesEdit->text(), "1");
            s->usesEdit->setText("4");
            s->okButton->click();
            EXPECT_EQ(lastMessage(), "消费次数不能大于剩余次数！");
            EXPECT_TRUE(s->isVisible());
            // Asks the window for its focus widget, which does not depend on the window being the
            // active one on the desktop.
            EXPECT_EQ(s->focusWidget(), s->usesEdit);
            s->usedCheck->click();
            EXPECT_EQ(s->usesEdit->text(), "0");
            s->usedCheck->click();
            EXPECT_EQ(s->usesEdit->text(), "1");
            s->cancelButton->click();
        });
        // The window opened with the service ticked, yet the temporary row is still unticked: 取消
        // discarded that state.
        EXPECT_EQ(value("select [选中] from [临时消费次数] where [服务编号]='S2'").toInt(), 0);
        clickService(1, [](TxfcssForm* s) {
            // Exactly the 3 uses left, the highest number accepted.
            s->usesEdit->setText("3");
            s->okButton->click();
        });
        // 按摩 has a 10 % pool: the split opens on the list price with the uses typed.
        scripts["ygtcForm"] = [](QDialog*) {
            // The list price of 50 is expected here, not the member's price of 50 × 0.9 = 45.
            EXPECT_EQ(ygtcForm->priceLabel->text(), "50.00元");
            EXPECT_EQ(ygtcForm->quantityLabel->text(), "2");
            EXPECT_EQ(ygtcForm->split().caller, commissions::CountConsumption);
            ygtcForm->doneButton->click();
            return ygtcForm->result();
        };
        clickService(0, [](TxfcssForm* s) {
            s->usesEdit->setText("2");
            s->okButton->click();
        });
        // Records count from 0, so the list still stands on 按摩, the row last clicked.
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfcs.recNo(), 0);
        EXPECT_EQ(OstrelDMForm->ADODS_tmpxfcs.toInt("消费次数"), 2);
        EXPECT_TRUE(OstrelDMForm->ADODS_tmpxfcs.toBool("选中"));
        w->noteEdit->setText("周末");
        w->okButton->click();
        return d->result();
    };
    // Runs the whole script above before it returns; the checks below see the finished bill.
    cashierFront->countBillButton->click();
    EXPECT_EQ(value("select [消费次数] from [会员消费]").toInt(), 5);
    EXPECT_EQ(value("select [消费备注] from [会员消费]").toString(), "周末");
    EXPECT_EQ(value("select [剩余次数] from [会员信息] where [会员卡号]='M1'").toInt(), 3);
    EXPECT_EQ(value("select [可用次数] from [会员计次充值] where [服务编号]='S1'").toInt(), 3);
    EXPECT_EQ(value("select [可用次数] from [会员计次充值] where [服务编号]='S2'").toInt(), 0);
    // The front shows the uses left and the new bill with its two lines; no receipt is shown.
    EXPECT_EQ(cashierFront->remainingLabel->text(), "3次");
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 1);
    EXPECT_EQ(OstrelDMForm->ADOQ_xfspxx.recordCount(), 2);
    EXPECT_FALSE(dialogsShown.contains("VarnPreview"));
    EXPECT_FALSE(OstrelDMForm->ADODS_tmpxfcs.isOpen());
}

TEST_F(CountAndReturn, CancellingTheCountWindowWritesNothing)
{
    scripts["xfcsForm"] = [this](QDialog* d) {
        // Confirms the preset single use. It reaches the temporary list, which the outer 取消 then
        // drops, so the stored 5 and 8 stay as they were.
        clickService(0, [](TxfcssForm* s) { s->okButton->click(); });
        xfcsForm->cancelButton->click();
        return d->result();
    };
    cashierFront->countBillButton->click();
    EXPECT_EQ(value("select count(*) from [会员消费]").toInt(), 0);
    EXPECT_EQ(value("select [可用次数] from [会员计次充值] where [服务编号]='S1'").toInt(), 5);
    EXPECT_EQ(cashierFront->remainingLabel->text(), "8次");
}

// Two 茶叶 at 30 × 0.8 = 24 give 48. The bill is stored as -48, the stock rises from 10 to 12 and
// the balance from 200 to 248.
TEST_F(CountAndReturn, AReturnOfTwoUnitsCreditsTheCardOnTheFront)
{
    scripts["hythForm"] = [this](QDialog* d) {
        ThythForm* w = hythForm;
        EXPECT_EQ(d->windowTitle(), "会员退货");
        EXPECT_EQ(w->member->cardLabel->text(), "M1");
        EXPECT_EQ(w->member->discountLabel->text(), "0.8折");
        EXPECT_EQ(w->member->balanceLabel->text(), "200元");
        EXPECT_EQ(w->lines->totalLabel->text(), "0.00元");
        EXPECT_EQ(w->pointsBaseEdit->text(), "10");
        // The return window has no 浏览 button, and the shared goods panel leaves this pointer null;
        // code using the panel has to allow for that.
        EXPECT_EQ(w->lines->browseButton, nullptr);
        // Enter in the search edit with a name opens the panel, as 查找 does; Escape closes it.
        w->lines->goodsEdit->setText("茶");
        QTest::keyClick(w->lines->goodsEdit, Qt::Key_Return);
        EXPECT_TRUE(w->lines->searchPanel->isVisible());
        QTest::keyClick(w->lines->searchGrid, Qt::Key_Escape);
        EXPECT_FALSE(w->lines->searchPanel->isVisible());
        w->lines->findButton->click();
        EXPECT_TRUE(w->lines->searchPanel->isVisible());
        QTest::keyClick(w->lines->searchGrid, Qt::Key_Escape);
        EXPECT_FALSE(w->lines->searchPanel->isVisible());
        // Escape was consumed by the search panel; it must not close the return window around it.
        EXPECT_TRUE(w->isVisible());
        w->lines->findButton->click();
        // Not a number, so the entry is refused and the panel stays open for a correction.
        w->lines->quantityEdit->setText("2-");
        w->lines->searchOkButton->click();
        EXPECT_EQ(lastMessage(), "消费数目必须是数字！");
        EXPECT_TRUE(w->lines->searchPanel->isVisible());
        w->lines->quantityEdit->setText("2");
        w->lines->searchOkButton->click();
        EXPECT_EQ(w->lines->totalLabel->text(), "48元");
        EXPECT_EQ(w->amountEdit->text(), "48.00");
        // A second line, deleted again: the amount follows the lines.
        w->lines->goodsEdit->setText("P1");
        w->lines->findButton->click();
        // One more unit at 24 raises the amount from 48 to 72.
        w->lines->searchOkButton->click();
        EXPECT_EQ(w->amountEdit->text(), "72.00");
        // No answer was queued for the question, and the deletion goes ahead; a test that wants a
        // refusal has to queue false first.
        w->lines->deleteButton->click();
        EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
        EXPECT_EQ(w->lines->totalLabel->text(), "48元");
        EXPECT_EQ(w->amountEdit->text(), "48.00");
        w->okButton->click();
        return d->result();
    };
    cashierFront->returnButton->click();
    EXPECT_DOUBLE_EQ(value("select [消费金额] from [会员消费]").toDouble(), -48);
    EXPECT_DOUBLE_EQ(value("select [数量] from [商品信息] where [商品编号]='P1'").toDouble(), 12);
    EXPECT_EQ(cashierFront->balanceLabel->text(), "248元");
    EXPECT_EQ(cashierFront->pointsLabel->text(), "20分");
    EXPECT_EQ(OstrelDMForm->ADOQ_xfxx.recordCount(), 1);
    EXPECT_FALSE(OstrelDMForm->ADODS_tmpxfsp.isOpen());
}

TEST_F(CountAndReturn, AZeroPointsBaseIsRefusedWithTheFocusOnItAndTheWindowStays)
{
    // Points are switched on before the window opens, since the points base is the value under
    // test.
    data->db().exec("update [积分设置] set [启用积分]=1,[积分规则]=1");
    scripts["hythForm"] = [this](QDialog* d) {
        ThythForm* w = hythForm;
        w->lines->findButton->click();
        w->lines->searchOkButton->click();  // 茶叶 × 1
        w->pointsBaseEdit->setText("0");
        w->okButton->click();
        EXPECT_EQ(lastMessage(), "积分基数不能是零！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        EXPECT_EQ(w->focusWidget(), w->pointsBaseEdit);
        EXPECT_TRUE(w->isVisible());
        w->exitButton->click();
        return d->result();
    };
    cashierFront->returnAction->trigger();
    // Leaving after the refusal writes no bill, although the window still held a line.
    EXPECT_EQ(value("select count(*) from [会员消费]").toInt(), 0);
    EXPECT_EQ(cashierFront->balanceLabel->text(), "200元");
}
