// Every search and filter box matches its text literally: quotes, wildcards of SQL and of file
// names, brackets and a piece of SQL find exactly the rows whose text holds them, and no error.
#include "app/TmainForm.h"
#include "checkout/TxzxfspForm.h"
#include "checkout/TzjhyxfForm.h"
#include "checkout/cashier_front_page.h"
#include "checkout/goods_search_panel_ui.h"
#include "data/OstrelDM.h"
#include "goods/goods_page.h"
#include "members/ThykzzForm.h"
#include "members/ThyxxForm.h"
#include "members/member_list_page.h"
#include "members/pick_list_ui.h"
#include "points/points_page.h"
#include "support/ui_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace qv;

namespace {

// Names holding the characters that mean something to SQL or to a pattern.
const char* const kNames[] = {"甲'乙", "百%分", "下_划", "星*号", "方[括", "' OR 1=1 --x", "张三"};
// One text to search for, with the number of rows it must find when every character stands for
// itself.
struct Needle {
    const char* text;
    int rows;  // seeded names holding it
};
// The quote is in 甲'乙 and in ' OR 1=1 --x, hence 2; each other text is in one name. Taken as a
// wildcard, % would find all seven names instead of 1.
const Needle kNeedles[] = {{"'", 2}, {"%", 1}, {"_", 1}, {"*", 1}, {"[", 1}, {"' OR 1=1 --", 1}};

// Seeds members, shop goods and exchange goods with the same awkward names, then logs in and opens
// the main lists. Any box can therefore be tried against the same expected counts.
class LiteralFilters : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        Database& db = data->db();
        // The members below carry the level 银卡 and the goods the category 饮料, so both are inserted
        // first.
        db.exec("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                "values('02','银卡',1,1,0,99999)");
        db.exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料')");
        // The counter keeps the keys distinct and in order: K1甲'乙, K2百%分 and so on. The same key
        // serves as card number and as goods code.
        int i = 0;
        for (const char* n : kNames) {
            ++i;
            const QString name = QString::fromUtf8(n);
            // Card and code carry the name too, so that a box searching only the card or the code is tried as well.
            const QString key = QStringLiteral("K%1%2").arg(i).arg(name);
            // Bound parameters store quotes and wildcards exactly as written.
            db.exec("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],"
                    "[累计消费],[剩余次数],[自动升级]) values(:k,:n,'银卡','','不优惠',0,'可用',10,0,0,0)",
                    {{"k", key}, {"n", name}});
            db.exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[最低折扣],[提成比例/金额],[所属类别],[提成类别]) "
                    "values(:k,:n,1,5,0,0,'饮料',0)",
                    {{"k", key}, {"n", name}});
            db.exec("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values(:k,:n,5,1)", {{"k", key}, {"n", name}});
        }
        // Login and the opening of the lists come after the seeding, so their first read already
        // finds these rows.
        login();
        mainForm->openMainLists();
    }
    // Runs body while the named window is open through its entry point.
    void whileOpen(const QString& window, const std::function<void()>& open, const std::function<void()>& body)
    {
        // The script is filed under the window's name and runs when that window opens; handing
        // back the dialog's own result leaves the outcome to whatever the body did.
        scripts[window] = [body](QDialog* d) {
            body();
            return d->result();
        };
        open();
        // The body usually refers to the caller's local variables, so its script must not outlive
        // this call and run at a later opening of the window.
        scripts.remove(window);
    }
};

template <class Page>
Page* pageOf()
{
    // Tries page positions 0 to 8 and returns the first of the wanted type, or null, which the
    // caller has to check.
    for (int i = 0; i < 9; ++i)
        if (auto* p = qobject_cast<Page*>(mainForm->page(i))) return p;
    return nullptr;
}

} // namespace

TEST_F(LiteralFilters, EveryFilterBoxFindsExactlyTheRowsHoldingItsText)
{
    struct Box {
        const char* name;
        // Types the text into the box and starts the search; returns the rows shown.
        std::function<int(const QString&)> search;
    };
    auto* members = pageOf<MemberListPage>();
    auto* goods = pageOf<GoodsPage>();
    auto* points = pageOf<PointsPage>();
    ASSERT_TRUE(members && goods && points);
    // The smallest of the seeded keys is K1甲'乙, so the card that is loaded to open the windows
    // below itself contains a quote.
    const QString firstCard = data->db().scalar("select min([会员卡号]) from [会员信息] where [会员卡号] like 'K%'").toString();
    const Box boxes[] = {
        {"member list", [&](const QString& t) {
             members->searchEdit->setText(t);
             members->searchButton->click();
             return OstrelDMForm->ADODS_hyxx.recordCount();
         }},
        {"cashier front", [&](const QString& t) {
             cashierFront->cardEdit->setText(t);
             cashierFront->searchButton->click();
             return OstrelDMForm->ADODS_xfhy.recordCount();
         }},
        {"goods page", [&](const QString& t) {
             // Setting the text is enough here: this box filters as it changes, without a button.
             // The goods browser and the introducer list do the same.
             goods->goodsNameEdit->setText(t);
             return OstrelDMForm->ADODS_spxx.recordCount();
         }},
        {"points page goods", [&](const QString& t) {
             points->searchEdit->setText(t);
             points->searchButton->click();
             return OstrelDMForm->ADODS_spxm.recordCount();
         }},
        {"bill search panel", [&](const QString& t) {
             // Stays -1 if the window never opens, which matches no expected count and so fails
             // the check.
             int n = -1;
             cashierFront->loadMember(firstCard, true);
             whileOpen("zjhyxfForm", [] { zjhyxfForm->startNewBill(); }, [&] {
                 zjhyxfForm->lines->goodsEdit->setText(t);
                 zjhyxfForm->lines->findButton->click();
                 n = OstrelDMForm->ADODS_spxx1.recordCount();
             });
             return n;
         }},
        {"goods browser", [&](const QString& t) {
             int n = -1;
             cashierFront->loadMember(firstCard, true);
             // Two windows are nested here. Starting a bill opens zjhyxfForm, whose script clicks
             // the browse button; that opens xzxfspForm, where the body types and counts. Rejected
             // then ends the bill window.
             scripts["zjhyxfForm"] = [](QDialog*) {
                 zjhyxfForm->browseButton->click();
                 return int(QDialog::Rejected);
             };
             whileOpen("xzxfspForm", [] { zjhyxfForm->startNewBill(); }, [&] {
                 xzxfspForm->filterEdit->setText(t);
                 n = OstrelDMForm->ADODS_xzxfsp.recordCount();
             });
             // whileOpen removes only the script of the window it was given, so the outer one is
             // removed by hand.
             scripts.remove("zjhyxfForm");
             return n;
         }},
        {"introducer list", [&](const QString& t) {
             int n = -1;
             whileOpen("hyxxForm", [] { hyxxForm->openAdd(); }, [&] {
                 // The click brings up the list inside the open window, so it has to come before
                 // the text is set.
                 hyxxForm->findIntroducerButton->click();
                 hyxxForm->introducerList->searchEdit->setText(t);
                 n = OstrelDMForm->ADODS_jsrxx.recordCount();
             });
             return n;
         }},
        {"transfer target", [&](const QString& t) {
             int n = -1;
             whileOpen("hykzzForm", [&] { hykzzForm->openFor(firstCard); }, [&] {
                 hykzzForm->targetSearchEdit->setText(t);
                 hykzzForm->searchButton->click();
                 n = OstrelDMForm->ADODS_zrhy.recordCount();
             });
             return n;
         }},
    };
    for (const Box& b : boxes) {
        for (const Needle& needle : kNeedles) {
            // Cleared before each search, so that a message found afterwards belongs to this box
            // and this text.
            messages.clear();
            const QString text = QString::fromUtf8(needle.text);
            EXPECT_EQ(b.search(text), needle.rows) << b.name << " / " << needle.text;
            EXPECT_TRUE(messages.isEmpty()) << b.name << " / " << needle.text << ": " << lastMessage().toStdString();
        }
    }
}
