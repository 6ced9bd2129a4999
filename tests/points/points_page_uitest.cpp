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
        page = static_cast<PointsPage*>(mainForm->page(7));
    }
    // Goods and categories that exist before the main window opens, then the window made again.
    void withGoods()
    {
        data->db().exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料'),('02','空类别')");
        data->db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[所属类别]) values"
                        "('A01','可乐*',3.5,'饮料'),('S01','洗发',20,'服务类'),('S02','护理A01',50,'服务类')");
        ui::destroyAllWindows();
        ui::createAllWindows();
        login();
        page = static_cast<PointsPage*>(mainForm->page(7));
    }
    int specialRows() { return data->db().scalar("select count(*) from [积分商品]").toInt(); }
    QTreeWidgetItem* node(const QString& label)
    {
        const auto found = page->TreeView1->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    PointsPage* page = nullptr;
};
} // namespace

TEST_F(PointsPageUi, ControlsStartFromTheSettingsRow)
{
    EXPECT_FALSE(page->CheckBox1->isChecked());
    EXPECT_EQ(page->CurrencyEdit1->text(), "10.00");
    EXPECT_EQ(page->CurrencyEdit2->text(), "0.00");
    EXPECT_EQ(page->Edit1->text(), "0");
    EXPECT_EQ(page->ComboBox1->count(), 2);
    EXPECT_EQ(page->ComboBox1->currentText(), "消费时积分");
    EXPECT_EQ(page->EditPoints->text(), "1");
    EXPECT_EQ(page->PageControl2->currentIndex(), 0);
    EXPECT_TRUE(page->TreeView1->topLevelItem(0)->isExpanded());
}

TEST_F(PointsPageUi, SaveRefusesBaseZeroOnlyWhenPointsAreOn)
{
    page->CheckBox1->setChecked(true);
    page->CurrencyEdit1->setText("0");
    page->Edit1->clear();
    page->BitBtnSave->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "如果启用会员积分制，则积分基数不能是空或零！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(page->Edit1->text(), "");  // the refusal comes before the empty reward becomes 0
    EXPECT_EQ(data->db().scalar("select [启用积分] from [积分设置]").toInt(), 0);
    page->CheckBox1->setChecked(false);
    page->Edit1->clear();
    page->ComboBox1->setCurrentIndex(0);
    page->BitBtnSave->click();
    EXPECT_EQ(lastMessage(), "信息保存成功！");
    EXPECT_EQ(page->Edit1->text(), "0");
    EXPECT_DOUBLE_EQ(data->db().scalar("select [消费积分] from [积分设置]").toDouble(), 0);
    EXPECT_EQ(data->db().scalar("select [积分规则] from [积分设置]").toInt(), 0);
}

TEST_F(PointsPageUi, TreeChoiceRulesDecideWhatAddAdds)
{
    withGoods();
    QTreeWidgetItem* root = page->TreeView1->topLevelItem(0);
    ASSERT_EQ(root->text(0), "全部商品");
    ASSERT_EQ(root->childCount(), 3);
    ASSERT_NE(node("A01:可乐* ￥3.50"), nullptr);

    page->TreeClick(root);
    page->BtnAdd->click();
    EXPECT_EQ(lastMessage(), "请选择积分商品！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);

    page->TreeClick(node("S01:洗发 ￥20.00"));
    page->TreeClick(root);
    page->TreeClick(node("饮料"));  // a category with items keeps the choice
    page->EditPoints->setText("5");
    page->BtnAdd->click();
    EXPECT_EQ(specialRows(), 1);
    EXPECT_EQ(OstrelDMForm->ADODS_jfsp.text("商品编号"), "S01");
    EXPECT_EQ(OstrelDMForm->ADODS_jfsp.toInt("所得积分"), 5);

    page->TreeClick(node("空类别"));  // an empty category clears it
    page->BtnAdd->click();
    EXPECT_EQ(lastMessage(), "请选择积分商品！");
    EXPECT_EQ(specialRows(), 1);

    page->TreeDoubleClick(node("A01:可乐* ￥3.50"));
    EXPECT_EQ(specialRows(), 2);
    page->EditPoints->setText("0");
    page->BtnAdd->click();
    EXPECT_EQ(lastMessage(), "积分数不能为空或零！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Error);
    EXPECT_EQ(specialRows(), 2);

    page->BtnDelete->click();
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(specialRows(), 1);
}

TEST_F(PointsPageUi, SearchMatchesNameOrCodeLiterallyAndAClickChooses)
{
    withGoods();
    qv::DataSet& items = OstrelDMForm->ADODS_spxm;
    EXPECT_EQ(items.recordCount(), 3);
    page->EditSearch->setText("A01");
    page->BtnSearch->click();
    EXPECT_EQ(items.recordCount(), 2);  // code A01 and the name 护理A01
    page->EditSearch->setText("*");
    page->BtnSearch->click();
    ASSERT_EQ(items.recordCount(), 1);
    page->DBGridItems->cellClicked(0, "商品名称");
    EXPECT_EQ(page->chosenCode(), "A01");
    page->DBGridItems->rowDoubleClicked(0);
    EXPECT_EQ(specialRows(), 1);
    page->EditSearch->setText("  ");
    page->BtnSearch->click();
    EXPECT_EQ(items.recordCount(), 3);
}

TEST_F(PointsPageUi, Screenshot)
{
    withGoods();
    page->TreeView1->expandAll();
    page->TreeClick(node("S01:洗发 ￥20.00"));
    page->EditPoints->setText("5");
    page->BtnAdd->click();
    mainForm->switchMode(4);
    mainForm->fcShapeBtnClick(3);
    mainForm->show();
    page->PageControl2->setCurrentIndex(1);
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("QV_SHOTS", QDir::tempPath());
    EXPECT_TRUE(mainForm->grab().save(dir + "/points_page.png"));
}

TEST_F(PointsPageUi, SaveRefusalsFocusTheirFieldAndWriteNothingAndSuccessIsAnExclamation)
{
    struct Case { bool enabled; const char* base; const char* reward; const char* message; MessageIcon icon; QWidget* focus; };
    const Case cases[] = {
        {true, "0", "5", "如果启用会员积分制，则积分基数不能是空或零！", MessageIcon::Warning, page->CurrencyEdit1},
        {true, "", "5", "如果启用会员积分制，则积分基数不能是空或零！", MessageIcon::Warning, page->CurrencyEdit1},
        {false, "10", "99999999999", "推荐奖励分数必须是整数！", MessageIcon::Error, page->Edit1},
    };
    for (const Case& c : cases) {
        messages.clear();
        page->CheckBox1->setChecked(c.enabled);
        page->CurrencyEdit1->setText(QString::fromUtf8(c.base));
        page->CheckBox2->setChecked(true);
        page->Edit1->setText(QString::fromUtf8(c.reward));
        page->CurrencyEdit2->setFocus();
        page->BitBtnSave->click();
        ASSERT_EQ(messages.size(), 1) << c.message;
        EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages[0].icon, c.icon);
        EXPECT_EQ(messages[0].title, "提示信息");
        EXPECT_EQ(page->focusWidget(), c.focus) << c.message;
        EXPECT_EQ(data->db().scalar("select [推荐奖励] from [积分设置]").toInt(), 0) << c.message;
    }

    messages.clear();
    page->CheckBox1->setChecked(true);
    page->CurrencyEdit1->setText("20");
    page->CurrencyEdit2->setText("100");
    page->CheckBox2->setChecked(true);
    page->Edit1->setText("5");
    page->ComboBox1->setCurrentIndex(1);
    page->BitBtnSave->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "信息保存成功！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    QVector<QVector<QVariant>> rows;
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
    page->TreeClick(node("饮料"));
    page->BtnAdd->click();
    EXPECT_EQ(lastMessage(), "请选择积分商品！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);

    page->TreeClick(node("A01:可乐* ￥3.50"));
    for (const char* pts : {"0", "", "000"}) {
        messages.clear();
        page->EditPoints->setText(QString::fromUtf8(pts));
        page->EditSearch->setFocus();
        page->BtnAdd->click();
        ASSERT_EQ(messages.size(), 1) << pts;
        EXPECT_EQ(messages[0].text, "积分数不能为空或零！");
        EXPECT_EQ(messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(page->focusWidget(), page->EditPoints);
    }
    EXPECT_EQ(specialRows(), 0);

    messages.clear();
    page->BtnDelete->click();
    EXPECT_TRUE(messages.isEmpty());

    // The item stays chosen after it is added: a second 增加 lists it again.
    page->EditPoints->setText("3");
    page->BtnAdd->click();
    page->BtnAdd->click();
    EXPECT_EQ(specialRows(), 2);
    EXPECT_EQ(data->db().scalar("select count(*) from [积分商品] where [商品编号]='A01' and [所得积分]=3").toInt(), 2);
}
