#include "app/TmainForm.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "goods/TspjthForm.h"
#include "goods/TsplbForm.h"
#include "goods/TspszForm.h"
#include "goods/goods_page.h"
#include "points/TdhspForm.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

using namespace qv;
using qv::ui::MessageIcon;

namespace {
class GoodsPageUi : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        login();
        page = static_cast<GoodsPage*>(mainForm->page(5));
    }
    int count(const QString& table) { return data->db().scalar("select count(*) from [" + table + "]").toInt(); }
    void addItem(const QString& code, const QString& name, const QString& category, const QString& qty)
    {
        scripts["spszForm"] = [&](QDialog*) {
            spszForm->ComboBox1->setCurrentText(category);
            spszForm->Edit1->setText(code);
            spszForm->Edit2->setText(name);
            spszForm->CurrencyEdit1->setText("20");
            spszForm->Edit4->setText(qty);
            spszForm->BitBtn1->click();
            return spszForm->result();
        };
        page->BtnAddGoods->click();
    }
    GoodsPage* page = nullptr;
};
} // namespace

TEST_F(GoodsPageUi, CategoryFilterStartsOnAllAndTheServiceCategoryIsReserved)
{
    EXPECT_EQ(page->ComboBoxCategory->currentText(), "所有类别");
    EXPECT_EQ(page->ComboBoxCategory->count(), 2);
    EXPECT_TRUE(page->DBGridCategories->isColumnHidden(0));
    EXPECT_TRUE(OstrelDMForm->ADODS_splb.locate("类别名称", "服务类"));
    page->BtnModifyCategory->click();
    page->BtnDeleteCategory->click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, "[服务类]是系统保留类别，不能被修改！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages[1].text, "[服务类]是系统保留类别，不能被删除！");
    EXPECT_TRUE(dialogsShown.isEmpty());
    EXPECT_EQ(count("商品类别"), 1);
}

TEST_F(GoodsPageUi, CategoryAddRefusesAnEmptyNameThenAddsAndJoinsTheFilter)
{
    scripts["splbForm"] = [&](QDialog*) {
        splbForm->Edit1->setText("01");
        splbForm->BitBtn1->click();
        EXPECT_EQ(lastMessage(), "类别名称不能为空！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        EXPECT_EQ(splbForm->result(), QDialog::Rejected);
        test::typeText(splbForm->Edit2, "饮料");
        splbForm->BitBtn1->click();
        return splbForm->result();
    };
    page->BtnAddCategory->click();
    EXPECT_EQ(count("商品类别"), 2);
    EXPECT_EQ(OstrelDMForm->ADODS_splb.recordCount(), 2);
    EXPECT_NE(page->ComboBoxCategory->findText("饮料"), -1);

    // Deleting another category asks first and leaves its goods alone.
    addItem("A01", "可乐", "饮料", "0");
    OstrelDMForm->ADODS_splb.locate("类别名称", "饮料");
    answers << false;
    page->BtnDeleteCategory->click();
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(count("商品类别"), 2);
    page->BtnDeleteCategory->click();
    EXPECT_EQ(count("商品类别"), 1);
    EXPECT_EQ(count("商品信息"), 1);
}

TEST_F(GoodsPageUi, GoodsDialogPreparesAddingAndSwitchesTheCommissionMode)
{
    scripts["spszForm"] = [&](QDialog*) {
        EXPECT_EQ(spszForm->ComboBox1->currentText(), "服务类");
        EXPECT_EQ(spszForm->Edit4->text(), "0");
        EXPECT_EQ(spszForm->Edit5->text(), "0");
        EXPECT_EQ(spszForm->Edit6->text(), "0.00");
        EXPECT_FALSE(spszForm->Edit6->isEnabled());
        EXPECT_TRUE(spszForm->Edit1->isEnabled());
        EXPECT_TRUE(spszForm->Memo1->isHidden());
        spszForm->BitBtn3->click();
        EXPECT_FALSE(spszForm->Memo1->isHidden());
        EXPECT_EQ(spszForm->BitBtn3->text(), "隐藏");
        spszForm->BitBtn3->click();
        EXPECT_EQ(spszForm->BitBtn3->text(), "说明");

        spszForm->ComboBox2->setCurrentIndex(2);
        spszForm->ComboBox2Change();
        EXPECT_TRUE(spszForm->Edit6->isEnabled());
        EXPECT_EQ(spszForm->Label10->text(), "提成金额：");
        EXPECT_EQ(spszForm->Label11->text(), "元");
        spszForm->ComboBox2->setCurrentIndex(1);
        spszForm->ComboBox2Change();
        EXPECT_EQ(spszForm->Label10->text(), "提成比例：");
        EXPECT_EQ(spszForm->Label11->text(), "%");
        spszForm->Edit6->setText("15");
        spszForm->ComboBox2->setCurrentIndex(0);
        spszForm->ComboBox2Change();
        EXPECT_EQ(spszForm->Edit6->text(), "0.00");
        EXPECT_FALSE(spszForm->Edit6->isEnabled());

        spszForm->Edit1->setText("S01");
        spszForm->BitBtn1->click();
        EXPECT_EQ(lastMessage(), "商品名称不能为空！");
        test::typeText(spszForm->Edit2, "洗剪吹");
        spszForm->Edit4->setText("1.2.3");
        spszForm->BitBtn1->click();
        EXPECT_EQ(lastMessage(), "商品数量必须是数字！");
        spszForm->Edit4->setText("");
        spszForm->BitBtn1->click();
        return spszForm->result();
    };
    page->BtnAddGoods->click();
    EXPECT_EQ(count("商品信息"), 1);
    EXPECT_EQ(count("商品进退单"), 0);
    EXPECT_EQ(OstrelDMForm->ADODS_spxm.recordCount(), 1);  // the points page can choose it
    EXPECT_TRUE(page->DBGridGoods->isColumnHidden(0));
    EXPECT_TRUE(page->DBGridGoods->isColumnHidden(OstrelDMForm->ADODS_spxx.columnIndex("提成类别")));
}

TEST_F(GoodsPageUi, EmptyNumberBoxesBecomeZeroOnlyAfterTheRequiredChecksPass)
{
    scripts["spszForm"] = [&](QDialog*) {
        spszForm->Edit4->clear();
        spszForm->Edit5->clear();
        spszForm->Edit2->setText("洗剪吹");
        spszForm->BitBtn1->click();
        EXPECT_EQ(lastMessage(), "商品编号不能为空！");
        EXPECT_EQ(spszForm->Edit4->text(), "");  // the dialog keeps what was typed
        EXPECT_EQ(spszForm->Edit5->text(), "");
        spszForm->Edit1->setText("S01");
        spszForm->Edit5->setText("1.2.3");
        spszForm->BitBtn1->click();
        EXPECT_EQ(lastMessage(), "最低折扣必须是数字！");
        EXPECT_EQ(spszForm->Edit4->text(), "0");  // emptied boxes are 0 before the numbers are read
        EXPECT_EQ(messages.size(), 2);
        spszForm->Edit5->clear();
        spszForm->BitBtn1->click();
        EXPECT_EQ(spszForm->Edit5->text(), "0");
        return spszForm->result();
    };
    page->BtnAddGoods->click();
    EXPECT_EQ(count("商品信息"), 1);

    scripts["dhspForm"] = [&](QDialog*) {
        dhspForm->BitBtn1->click();
        EXPECT_EQ(lastMessage(), "商品名称不能为空！");
        EXPECT_EQ(dhspForm->Edit3->text(), "");
        EXPECT_EQ(dhspForm->Edit4->text(), "");
        test::typeText(dhspForm->Edit2, "水杯");
        dhspForm->BitBtn1->click();
        EXPECT_EQ(dhspForm->Edit3->text(), "0");
        EXPECT_EQ(dhspForm->Edit4->text(), "0");
        return dhspForm->result();
    };
    page->BtnAddRedemption->click();
    EXPECT_EQ(count("兑换商品"), 1);
}

TEST_F(GoodsPageUi, DuplicateCodeIsRefusedAndModifyingLocksCodeAndStock)
{
    addItem("A01", "可乐", "服务类", "12");
    EXPECT_EQ(count("商品进退单"), 1);
    EXPECT_EQ(data->db().scalar("select [日期] from [商品进退单]").toString(), qv::dbDate(qv::today()));
    addItem("A01", "雪碧", "服务类", "3");
    EXPECT_EQ(lastMessage(), "该商品编号已存在！");
    EXPECT_EQ(count("商品信息"), 1);
    EXPECT_EQ(count("商品进退单"), 1);

    scripts["spszForm"] = [&](QDialog*) {
        EXPECT_FALSE(spszForm->Edit1->isEnabled());
        EXPECT_FALSE(spszForm->Edit4->isEnabled());
        EXPECT_EQ(spszForm->Edit4->text(), "12.00");
        EXPECT_EQ(spszForm->Edit5->text(), "0.00");
        spszForm->Edit2->setText("百事可乐");
        spszForm->BitBtn1->click();
        return spszForm->result();
    };
    page->DBGridGoods->rowDoubleClicked(0);
    EXPECT_EQ(data->db().scalar("select [商品名称] from [商品信息]").toString(), "百事可乐");
    EXPECT_DOUBLE_EQ(data->db().scalar("select [数量] from [商品信息]").toDouble(), 12);
}

TEST_F(GoodsPageUi, FiltersNarrowTheGoodsListLiterally)
{
    addItem("S01", "洗头*特价", "服务类", "0");
    addItem("S02", "洗头", "服务类", "0");
    test::typeText(page->EditGoodsName, "*");
    EXPECT_EQ(OstrelDMForm->ADODS_spxx.recordCount(), 1);
    page->EditGoodsName->clear();
    EXPECT_EQ(OstrelDMForm->ADODS_spxx.recordCount(), 2);
}

TEST_F(GoodsPageUi, ReceiptAndReturnFromTheGoodsPage)
{
    scripts["splbForm"] = [&](QDialog*) {
        test::typeText(splbForm->Edit2, "饮料");
        splbForm->BitBtn1->click();
        return splbForm->result();
    };
    page->BtnAddCategory->click();
    addItem("S01", "洗剪吹", "服务类", "0");
    addItem("A01", "可乐", "饮料", "10");
    OstrelDMForm->ADODS_spxx.locate("商品编号", "S01");
    page->BtnMoveGoods->click();
    EXPECT_EQ(lastMessage(), "服务类商品不能进退货！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);
    EXPECT_FALSE(dialogsShown.contains("spjthForm"));

    OstrelDMForm->ADODS_spxx.locate("商品编号", "A01");
    scripts["spjthForm"] = [&](QDialog*) {
        EXPECT_EQ(spjthForm->LabelCode->text(), "A01");
        EXPECT_EQ(spjthForm->LabelSale->text(), "20元");
        EXPECT_EQ(spjthForm->LabelStock->text(), "10");
        EXPECT_EQ(spjthForm->Label1->text(), "进货数量：");
        spjthForm->RadioButton2->setChecked(true);
        EXPECT_EQ(spjthForm->Label1->text(), "退货数量：");
        spjthForm->Edit1->setText("1.2.3");
        spjthForm->BitBtn1->click();
        EXPECT_EQ(lastMessage(), "退货数量必须是数字！");
        spjthForm->Edit1->setText("12");
        spjthForm->BitBtn1->click();
        return spjthForm->result();
    };
    page->BtnMoveGoods->click();
    EXPECT_DOUBLE_EQ(OstrelDMForm->ADODS_spxx.toDouble("数量"), -2);
    EXPECT_EQ(OstrelDMForm->ADODS_spxx.text("商品编号"), "A01");
    EXPECT_DOUBLE_EQ(data->db().scalar("select [数量] from [商品进退单] order by rowid desc").toDouble(), -12);
    EXPECT_EQ(count("商品进退单"), 2);
}

TEST_F(GoodsPageUi, RedemptionCatalogueAddModifyDelete)
{
    scripts["dhspForm"] = [&](QDialog*) {
        EXPECT_TRUE(dhspForm->adding());
        dhspForm->Edit1->setText("G1");
        dhspForm->BitBtn1->click();
        EXPECT_EQ(lastMessage(), "商品名称不能为空！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        test::typeText(dhspForm->Edit2, "水杯");
        dhspForm->Edit4->setText("30");
        dhspForm->BitBtn1->click();
        return dhspForm->result();
    };
    page->BtnAddRedemption->click();
    EXPECT_EQ(OstrelDMForm->ADODS_dhsp.recordCount(), 1);
    EXPECT_EQ(OstrelDMForm->ADODS_dhsp.toInt("库存数量"), 0);
    EXPECT_TRUE(page->DBGridRedemption->isColumnHidden(0));
    scripts["dhspForm"] = [&](QDialog*) {
        EXPECT_EQ(dhspForm->Edit3->text(), "0");
        EXPECT_EQ(dhspForm->Edit4->text(), "30");
        dhspForm->Edit3->setText("5");
        dhspForm->BitBtn1->click();
        return dhspForm->result();
    };
    page->BtnModifyRedemption->click();
    EXPECT_EQ(data->db().scalar("select [库存数量] from [兑换商品]").toInt(), 5);
    page->BtnDeleteRedemption->click();
    EXPECT_EQ(count("兑换商品"), 0);
}

TEST_F(GoodsPageUi, Screenshot)
{
    scripts["splbForm"] = [&](QDialog*) { test::typeText(splbForm->Edit2, "洗护用品"); splbForm->BitBtn1->click(); return 1; };
    page->BtnAddCategory->click();
    addItem("S001", "洗剪吹", "服务类", "0");
    addItem("S002", "烫发", "服务类", "0");
    addItem("P001", "洗发水", "洗护用品", "24");
    data->db().exec("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values('G1','保温杯',10,300),('G2','雨伞',5,200)");
    OstrelDMForm->ADODS_dhsp.requery();
    mainForm->resize(1280, 800);
    mainForm->switchMode(4);
    mainForm->fcShapeBtnClick(1);
    mainForm->show();
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("QV_SHOTS", QDir::tempPath());
    EXPECT_TRUE(mainForm->grab().save(dir + "/goods_page.png"));
    spszForm->prepareAdd();
    spszForm->BitBtn3Click();
    spszForm->show();
    QApplication::processEvents();
    EXPECT_TRUE(spszForm->grab().save(dir + "/goods_dialog.png"));
    spszForm->hide();
}
