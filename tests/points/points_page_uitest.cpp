/*
 * Drives the points settings page inside the real main window: the tests fill its controls, click
 * its buttons and tree, and check the messages shown, the 积分设置 row and the rows of 积分商品. Choosing
 * an item and adding it are separate steps, with the points read from itemPointsEdit at the time
 * of adding. Messages pile up during a test until it clears them. Tests that need goods call
 * withGoods first, which inserts them and opens the windows anew.
 */
#include "app/TmainForm.h"
#include "app/window_registry.h"
#include "data/OstrelDM.h"
#include "points/points_page.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace qv;
using qv::ui::MessageIcon;

namespace {
class PointsPageUi : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        login();
        // The cast is unchecked, so index 7 must stay the place of the points page in the main
        // window.
        page = static_cast<PointsPage*>(mainForm->page(7));
    }
    // Goods and categories that exist before the main window opens, then the window made again.
    void withGoods()
    {
        // The goods are picked for the tests below: 空类别 has no items, the name 可乐* holds an
        // asterisk, and 护理A01 holds the code of another item.
        data->db().exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料'),('02','空类别')");
        data->db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[所属类别]) values"
                        "('A01','可乐*',3.5,'饮料'),('S01','洗发',20,'服务类'),('S02','护理A01',50,'服务类')");
        // Destroying the windows leaves the old page pointer dangling, so login and the page
        // lookup have to be repeated after the new ones exist.
        ui::destroyAllWindows();
        ui::createAllWindows();
        login();
        page = static_cast<PointsPage*>(mainForm->page(7));
    }
    int specialRows() { return data->db().scalar("select count(*) from [积分商品]").toInt(); }
    QTreeWidgetItem* node(const QString& label)
    {
        // Items sit below their categories, so the search goes through all levels. The label must
        // match whole, with code, name and price, and null is returned when nothing does.
        const auto found = page->itemsTree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    PointsPage* page = nullptr;
};
} // namespace

TEST_F(PointsPageUi, ControlsStartFromTheSettingsRow)
{
    EXPECT_FALSE(page->goodsPointsCheck->isChecked());
    EXPECT_EQ(page->amountPerPointEdit->text(), "10.00");
    EXPECT_EQ(page->goodsThresholdEdit->text(), "0.00");
    EXPECT_EQ(page->referralPointsEdit->text(), "0");
    EXPECT_EQ(page->storedValueRuleCombo->count(), 2);
    EXPECT_EQ(page->storedValueRuleCombo->currentText(), "消费时积分");
    EXPECT_EQ(page->itemPointsEdit->text(), "1");
    EXPECT_EQ(page->itemsTab->currentIndex(), 0);
    EXPECT_TRUE(page->itemsTree->topLevelItem(0)->isExpanded());
}

TEST_F(PointsPageUi, SaveRefusesBaseZeroOnlyWhenPointsAreOn)
{
    page->goodsPointsCheck->setChecked(true);
    page->amountPerPointEdit->setText("0");
    // Left empty to show the order of steps: a refused save must not touch it, a successful one
    // turns it into 0.
    page->referralPointsEdit->clear();
    page->saveButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "如果启用会员积分制，则积分基数不能是空或零！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(page->referralPointsEdit->text(), "");  // the refusal comes before the empty reward becomes 0
    EXPECT_EQ(data->db().scalar("select [启用积分] from [积分设置]").toInt(), 0);
    // With points off, the same base of 0 is accepted and stored.
    page->goodsPointsCheck->setChecked(false);
    page->referralPointsEdit->clear();
    // The combo index is what gets stored as 积分规则: 0 here, and 1 in the later save test.
    page->storedValueRuleCombo->setCurrentIndex(0);
    page->saveButton->click();
    EXPECT_EQ(lastMessage(), "信息保存成功！");
    EXPECT_EQ(page->referralPointsEdit->text(), "0");
    EXPECT_DOUBLE_EQ(data->db().scalar("select [消费积分] from [积分设置]").toDouble(), 0);
    EXPECT_EQ(data->db().scalar("select [积分规则] from [积分设置]").toInt(), 0);
}

TEST_F(PointsPageUi, TreeChoiceRulesDecideWhatAddAdds)
{
    withGoods();
    QTreeWidgetItem* root = page->itemsTree->topLevelItem(0);
    ASSERT_EQ(root->text(0), "全部商品");
    ASSERT_EQ(root->childCount(), 3);
    ASSERT_NE(node("A01:可乐* ￥3.50"), nullptr);

    page->nodeClicked(root);
    page->addButton->click();
    EXPECT_EQ(lastMessage(), "请选择积分商品！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);

    // S01 is chosen first; neither the root nor a category with items takes the choice away, so
    // the add below stores S01.
    page->nodeClicked(node("S01:洗发 ￥20.00"));
    page->nodeClicked(root);
    page->nodeClicked(node("饮料"));  // a category with items keeps the choice
    page->itemPointsEdit->setText("5");
    page->addButton->click();
    EXPECT_EQ(specialRows(), 1);
    // Read through the shared data set, whose current row is expected to be the one just added.
    EXPECT_EQ(OstrelDMForm->ADODS_jfsp.text("商品编号"), "S01");
    EXPECT_EQ(OstrelDMForm->ADODS_jfsp.toInt("所得积分"), 5);

    page->nodeClicked(node("空类别"));  // an empty category clears it
    page->addButton->click();
    EXPECT_EQ(lastMessage(), "请选择积分商品！");
    EXPECT_EQ(specialRows(), 1);

    // A double click chooses and adds in one go, with the 5 points still in the field.
    page->nodeDoubleClicked(node("A01:可乐* ￥3.50"));
    EXPECT_EQ(specialRows(), 2);
    // A01 is still chosen, so the choice check passes and the points are what is refused.
    page->itemPointsEdit->setText("0");
    page->addButton->click();
    EXPECT_EQ(lastMessage(), "积分数不能为空或零！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Error);
    EXPECT_EQ(specialRows(), 2);

    // The question is answered with yes during the click, as the count falls from 2 to 1 right
    // after it.
    page->deleteButton->click();
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(specialRows(), 1);
}

TEST_F(PointsPageUi, SearchMatchesNameOrCodeLiterallyAndAClickChooses)
{
    withGoods();
    qv::DataSet& items = OstrelDMForm->ADODS_spxm;
    EXPECT_EQ(items.recordCount(), 3);
    page->searchEdit->setText("A01");
    page->searchButton->click();
    EXPECT_EQ(items.recordCount(), 2);  // code A01 and the name 护理A01
    // Taken as a wildcard the asterisk would match all three goods; taken literally it finds only
    // 可乐*.
    page->searchEdit->setText("*");
    page->searchButton->click();
    ASSERT_EQ(items.recordCount(), 1);
    // Row 0 counts within the filtered list, so it is A01 here.
    page->itemsGrid->cellClicked(0, "商品名称");
    EXPECT_EQ(page->chosenCode(), "A01");
    // Adds with the starting value of the points field, as this test never sets it.
    page->itemsGrid->rowDoubleClicked(0);
    EXPECT_EQ(specialRows(), 1);
    // Blanks alone count as no search text and bring the full list back.
    page->searchEdit->setText("  ");
    page->searchButton->click();
    EXPECT_EQ(items.recordCount(), 3);
}

TEST_F(PointsPageUi, Screenshot)
{
    withGoods();
    page->itemsTree->expandAll();
    page->nodeClicked(node("S01:洗发 ￥20.00"));
    page->itemPointsEdit->setText("5");
    page->addButton->click();
    // The mode and button numbers have to lead to the points page, because grab() takes whatever
    // the main window shows.
    mainForm->switchMode(4);
    mainForm->pageButtonClicked(3);
    mainForm->show();
    page->itemsTab->setCurrentIndex(1);
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    // QV_SHOTS names the folder for the picture; without it the temporary folder is used. Only the
    // saving is checked, not the image.
    const QString dir = qEnvironmentVariable("QV_SHOTS", QDir::tempPath());
    EXPECT_TRUE(mainForm->grab().save(dir + "/points_page.png"));
}

TEST_F(PointsPageUi, SaveRefusalsFocusTheirFieldAndWriteNothingAndSuccessIsAnExclamation)
{
    struct Case { bool enabled; const char* base; const char* reward; const char* message; MessageIcon icon; QWidget* focus; };
    // Each row has one thing wrong: the last two have points off, so the rule about a zero base
    // stays out of the way, and the last has a valid base, so the reward is reached.
    const Case cases[] = {
        {true, "0", "5", "如果启用会员积分制，则积分基数不能是空或零！", MessageIcon::Warning, page->amountPerPointEdit},
        {true, "", "5", "如果启用会员积分制，则积分基数不能是空或零！", MessageIcon::Warning, page->amountPerPointEdit},
        {false, "1.2.3", "5", "积分基数必须是数字！", MessageIcon::Error, page->amountPerPointEdit},
        {false, "10", "99999999999", "推荐奖励分数不能大于2147483647！", MessageIcon::Error, page->referralPointsEdit},
    };
    for (const Case& c : cases) {
        messages.clear();
        page->goodsPointsCheck->setChecked(c.enabled);
        page->amountPerPointEdit->setText(QString::fromUtf8(c.base));
        page->referralCheck->setChecked(true);
        page->referralPointsEdit->setText(QString::fromUtf8(c.reward));
        // Focus starts on a field that no case expects, so the check below proves that the page
        // moved it.
        page->goodsThresholdEdit->setFocus();
        page->saveButton->click();
        ASSERT_EQ(messages.size(), 1) << c.message;
        EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages[0].icon, c.icon);
        EXPECT_EQ(messages[0].title, "提示信息");
        // Asks the page for its own focus child, which does not depend on the window being active.
        EXPECT_EQ(page->focusWidget(), c.focus) << c.message;
        // 推荐奖励 holds the check box, which is ticked in every case, so any write would turn this 0
        // into 1.
        EXPECT_EQ(data->db().scalar("select [推荐奖励] from [积分设置]").toInt(), 0) << c.message;
    }

    messages.clear();
    page->goodsPointsCheck->setChecked(true);
    page->amountPerPointEdit->setText("20");
    page->goodsThresholdEdit->setText("100");
    page->referralCheck->setChecked(true);
    page->referralPointsEdit->setText("5");
    page->storedValueRuleCombo->setCurrentIndex(1);
    page->saveButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "信息保存成功！");
    // Success carries the warning icon too, so the icon alone does not tell it from a refusal.
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    QVector<QVector<QVariant>> rows;
    // Base 20, reward 5 and threshold 100 all differ, so values stored in each other's columns
    // would show.
    data->db().query("select [启用积分],[消费积分],[推荐奖励],[推荐分数],[累计积分],[积分规则] from [积分设置]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 20);
    EXPECT_EQ(rows[0][2].toInt(), 1);
    EXPECT_EQ(rows[0][3].toInt(), 5);
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 100);
    EXPECT_EQ(rows[0][5].toInt(), 1);
}

TEST_F(PointsPageUi, AddNeedsAChoiceAndPointsAndDeleteOnAnEmptyListDoesNothing)
{
    withGoods();
    // Nothing chosen yet: a category with items keeps "nothing".
    page->nodeClicked(node("饮料"));
    page->addButton->click();
    EXPECT_EQ(lastMessage(), "请选择积分商品！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);

    page->nodeClicked(node("A01:可乐* ￥3.50"));
    // 000 is refused like 0, so the field is judged by its value and not by its text.
    for (const char* pts : {"0", "", "000"}) {
        messages.clear();
        page->itemPointsEdit->setText(QString::fromUtf8(pts));
        page->searchEdit->setFocus();
        page->addButton->click();
        ASSERT_EQ(messages.size(), 1) << pts;
        EXPECT_EQ(messages[0].text, "积分数不能为空或零！");
        EXPECT_EQ(messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(page->focusWidget(), page->itemPointsEdit);
    }
    EXPECT_EQ(specialRows(), 0);

    messages.clear();
    // With no row to delete, even the confirming question must not appear.
    page->deleteButton->click();
    EXPECT_TRUE(messages.isEmpty());

    // The item stays chosen after it is added: a second 增加 lists it again.
    page->itemPointsEdit->setText("3");
    page->addButton->click();
    page->addButton->click();
    EXPECT_EQ(specialRows(), 2);
    // Adding does not look for an existing entry: both rows carry the same code and points.
    EXPECT_EQ(data->db().scalar("select count(*) from [积分商品] where [商品编号]='A01' and [所得积分]=3").toInt(), 2);
}
