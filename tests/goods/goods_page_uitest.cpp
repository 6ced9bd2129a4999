/*
 * Drives the goods page the way a user does: it sets widgets, clicks buttons, and then compares
 * the messages, the database tables and the shared data sets of OstrelDMForm. A dialog opened by a
 * click is handled by the function registered in scripts under its name, so a script has to be in
 * place before the click; answers likewise holds the replies to questions not yet asked. The
 * page's buttons act on the current row of a data set, which is why tests call locate() before
 * clicking. Rows inserted by plain SQL bypass the data sets, and the tests requery them before
 * relying on the page.
 */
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
// Common ground of the tests: a logged-in main form, its goods page, and helpers to count rows and
// add goods through the real dialog.
class GoodsPageUi : public test::UiFixture {
protected:
    // The order matters: the base fixture comes first, then the login, and only then is the page
    // fetched from the main form. The cast is not checked at run time, so index 5 has to remain
    // the goods page.
    void SetUp() override
    {
        UiFixture::SetUp();
        login();
        page = static_cast<GoodsPage*>(mainForm->page(5));
    }
    // Counts in the database itself, so a filter on a data set does not change the result. The
    // name is pasted between brackets, not bound: pass it bare, as in count("商品信息").
    int count(const QString& table) { return data->db().scalar("select count(*) from [" + table + "]").toInt(); }
    // Adds an item through the dialog at a fixed sale price of 20. It replaces any spszForm
    // script, and the new one refers to this call's arguments, so a test that opens the dialog
    // again installs its own script after the last addItem. The outcome is not checked here: a
    // refused save just leaves its message for the caller to examine. A quantity other than 0 is
    // also expected to leave an opening row in 商品进退单.
    void addItem(const QString& code, const QString& name, const QString& category, const QString& qty)
    {
        scripts["spszForm"] = [&](QDialog*) {
            spszForm->categoryCombo->setCurrentText(category);
            spszForm->codeEdit->setText(code);
            spszForm->nameEdit->setText(name);
            spszForm->salePriceEdit->setText("20");
            spszForm->quantityEdit->setText(qty);
            spszForm->saveButton->click();
            return spszForm->result();
        };
        page->addGoodsButton->click();
    }
    // Set by SetUp; null before that.
    GoodsPage* page = nullptr;
};
} // namespace

// A new database holds one category, the reserved 服务类, so the filter has two entries: 所有类别 and
// that one.
TEST_F(GoodsPageUi, CategoryFilterStartsOnAllAndTheServiceCategoryIsReserved)
{
    EXPECT_EQ(page->categoryCombo->currentText(), "所有类别");
    EXPECT_EQ(page->categoryCombo->count(), 2);
    EXPECT_TRUE(page->categoriesGrid->isColumnHidden(0));
    // Makes the reserved row current, since both buttons below act on the current row.
    EXPECT_TRUE(OstrelDMForm->ADODS_splb.locate("类别名称", "服务类"));
    page->modifyCategoryButton->click();
    page->deleteCategoryButton->click();
    // Exactly two messages means that each click gave only its refusal; deleting did not ask for
    // confirmation first.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, "[服务类]是系统保留类别，不能被修改！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages[1].text, "[服务类]是系统保留类别，不能被删除！");
    EXPECT_EQ(messages[1].icon, MessageIcon::Warning);
    EXPECT_TRUE(dialogsShown.isEmpty());
    EXPECT_EQ(count("商品类别"), 1);
}

TEST_F(GoodsPageUi, CategoryAddRefusesAnEmptyNameThenAddsAndJoinsTheFilter)
{
    scripts["splbForm"] = [&](QDialog*) {
        splbForm->codeEdit->setText("01");
        splbForm->okButton->click();
        EXPECT_EQ(lastMessage(), "类别名称不能为空！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        // Rejected is 0, which is also the result of a dialog that has not been finished. The
        // visibility check on the next line is what tells a refused save from a closed dialog.
        EXPECT_EQ(splbForm->result(), QDialog::Rejected);
        EXPECT_TRUE(splbForm->isVisible());
        // The dialog's own focusWidget() is asked rather than the application's, so the check does
        // not need the window to be active.
        EXPECT_EQ(splbForm->focusWidget(), splbForm->nameEdit);
        EXPECT_EQ(splbForm->codeEdit->text(), "01");
        test::typeText(splbForm->nameEdit, "饮料");
        splbForm->okButton->click();
        return splbForm->result();
    };
    page->addCategoryButton->click();
    EXPECT_EQ(count("商品类别"), 2);
    EXPECT_EQ(OstrelDMForm->ADODS_splb.recordCount(), 2);
    EXPECT_NE(page->categoryCombo->findText("饮料"), -1);

    // Deleting another category asks first and leaves its goods alone.
    addItem("A01", "可乐", "饮料", "0");
    // Adding the item may have moved things on, so the category to delete is made current again.
    OstrelDMForm->ADODS_splb.locate("类别名称", "饮料");
    // One refusal is queued. The first click uses it up and the row stays; the second click finds
    // no queued reply and the deletion goes ahead.
    answers << false;
    page->deleteCategoryButton->click();
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(count("商品类别"), 2);
    page->deleteCategoryButton->click();
    EXPECT_EQ(count("商品类别"), 1);
    // Only the category is gone: the item filed under it is still there.
    EXPECT_EQ(count("商品信息"), 1);
}

TEST_F(GoodsPageUi, GoodsDialogPreparesAddingAndSwitchesTheCommissionMode)
{
    scripts["spszForm"] = [&](QDialog*) {
        EXPECT_EQ(spszForm->categoryCombo->currentText(), "服务类");
        EXPECT_EQ(spszForm->quantityEdit->text(), "0");
        EXPECT_EQ(spszForm->minRateEdit->text(), "0");
        EXPECT_EQ(spszForm->commissionEdit->text(), "0.00");
        EXPECT_FALSE(spszForm->commissionEdit->isEnabled());
        EXPECT_TRUE(spszForm->codeEdit->isEnabled());
        EXPECT_TRUE(spszForm->minRateNoteLabel->isHidden());
        spszForm->noteButton->click();
        EXPECT_FALSE(spszForm->minRateNoteLabel->isHidden());
        EXPECT_EQ(spszForm->noteButton->text(), "隐藏");
        spszForm->noteButton->click();
        EXPECT_EQ(spszForm->noteButton->text(), "说明");

        // The handler is called outright after each change of index, so the checks do not depend
        // on which signal of the combo box it is connected to. Mode 2 is an amount in 元, mode 1 a
        // rate in %, and mode 0 turns the commission off.
        spszForm->commissionModeCombo->setCurrentIndex(2);
        spszForm->commissionModeChanged();
        EXPECT_TRUE(spszForm->commissionEdit->isEnabled());
        EXPECT_EQ(spszForm->commissionLabel->text(), "提成金额：");
        EXPECT_EQ(spszForm->commissionUnitLabel->text(), "元");
        spszForm->commissionModeCombo->setCurrentIndex(1);
        spszForm->commissionModeChanged();
        EXPECT_EQ(spszForm->commissionLabel->text(), "提成比例：");
        EXPECT_EQ(spszForm->commissionUnitLabel->text(), "%");
        // A value other than zero is put in first, so that the reset to 0.00 by mode 0 can be
        // seen.
        spszForm->commissionEdit->setText("15");
        spszForm->commissionModeCombo->setCurrentIndex(0);
        spszForm->commissionModeChanged();
        EXPECT_EQ(spszForm->commissionEdit->text(), "0.00");
        EXPECT_FALSE(spszForm->commissionEdit->isEnabled());

        spszForm->codeEdit->setText("S01");
        spszForm->saveButton->click();
        EXPECT_EQ(lastMessage(), "商品名称不能为空！");
        test::typeText(spszForm->nameEdit, "洗剪吹");
        spszForm->quantityEdit->setText("1.2.3");
        spszForm->saveButton->click();
        EXPECT_EQ(lastMessage(), "商品数量必须是数字！");
        // An empty quantity is accepted and counts as 0, which is why the item is saved below but
        // 商品进退单 stays empty.
        spszForm->quantityEdit->setText("");
        spszForm->saveButton->click();
        return spszForm->result();
    };
    page->addGoodsButton->click();
    EXPECT_EQ(count("商品信息"), 1);
    EXPECT_EQ(count("商品进退单"), 0);
    EXPECT_EQ(OstrelDMForm->ADODS_spxm.recordCount(), 1);  // the points page can choose it
    EXPECT_TRUE(page->goodsGrid->isColumnHidden(0));
    // The column is looked up by name because its position depends on the list's statement.
    EXPECT_TRUE(page->goodsGrid->isColumnHidden(OstrelDMForm->ADODS_spxx.columnIndex("提成类别")));
}

// Pins the order of the steps in a save: required fields first, then empty number boxes turned
// into 0, then the numbers read. The first save stops at the missing code, so the boxes stay
// empty. The second stops at the rate 1.2.3, by which time the empty quantity has already become
// 0.
TEST_F(GoodsPageUi, EmptyNumberBoxesBecomeZeroOnlyAfterTheRequiredChecksPass)
{
    scripts["spszForm"] = [&](QDialog*) {
        spszForm->quantityEdit->clear();
        spszForm->minRateEdit->clear();
        spszForm->nameEdit->setText("洗剪吹");
        spszForm->saveButton->click();
        EXPECT_EQ(lastMessage(), "商品编号不能为空！");
        EXPECT_EQ(spszForm->quantityEdit->text(), "");  // the dialog keeps what was typed
        EXPECT_EQ(spszForm->minRateEdit->text(), "");
        spszForm->codeEdit->setText("S01");
        spszForm->minRateEdit->setText("1.2.3");
        spszForm->saveButton->click();
        EXPECT_EQ(lastMessage(), "最低折扣必须是数字！");
        EXPECT_EQ(spszForm->quantityEdit->text(), "0");  // emptied boxes are 0 before the numbers are read
        // Two saves so far and two messages: a refused save reports one problem, not a list of
        // them.
        EXPECT_EQ(messages.size(), 2);
        spszForm->minRateEdit->clear();
        spszForm->saveButton->click();
        EXPECT_EQ(spszForm->minRateEdit->text(), "0");
        return spszForm->result();
    };
    page->addGoodsButton->click();
    EXPECT_EQ(count("商品信息"), 1);

    // The redemption dialog keeps the same order: a missing name leaves its number boxes empty,
    // and the save that succeeds fills them with 0.
    scripts["dhspForm"] = [&](QDialog*) {
        dhspForm->okButton->click();
        EXPECT_EQ(lastMessage(), "商品名称不能为空！");
        EXPECT_EQ(dhspForm->stockEdit->text(), "");
        EXPECT_EQ(dhspForm->pointsEdit->text(), "");
        test::typeText(dhspForm->nameEdit, "水杯");
        dhspForm->okButton->click();
        EXPECT_EQ(dhspForm->stockEdit->text(), "0");
        EXPECT_EQ(dhspForm->pointsEdit->text(), "0");
        return dhspForm->result();
    };
    page->addRedemptionButton->click();
    EXPECT_EQ(count("兑换商品"), 1);
}

TEST_F(GoodsPageUi, DuplicateCodeIsRefusedAndModifyingLocksCodeAndStock)
{
    // The opening stock of 12 is also journalled, as one row dated today in the form the database
    // stores.
    addItem("A01", "可乐", "服务类", "12");
    EXPECT_EQ(count("商品进退单"), 1);
    EXPECT_EQ(data->db().scalar("select [日期] from [商品进退单]").toString(), qv::dbDate(qv::today()));
    // The save is refused inside addItem's script, so the message is read after the call. Neither
    // the goods nor the journal may gain a row.
    addItem("A01", "雪碧", "服务类", "3");
    EXPECT_EQ(lastMessage(), "该商品编号已存在！");
    EXPECT_EQ(count("商品信息"), 1);
    EXPECT_EQ(count("商品进退单"), 1);

    // Stock changes go through the receipt and return dialog, so modifying shows the quantity but
    // locks it. A stored value is shown with two decimals, 12.00, where the adding dialog starts
    // from a plain 0.
    scripts["spszForm"] = [&](QDialog*) {
        EXPECT_FALSE(spszForm->codeEdit->isEnabled());
        EXPECT_FALSE(spszForm->quantityEdit->isEnabled());
        EXPECT_EQ(spszForm->quantityEdit->text(), "12.00");
        EXPECT_EQ(spszForm->minRateEdit->text(), "0.00");
        spszForm->nameEdit->setText("百事可乐");
        spszForm->saveButton->click();
        return spszForm->result();
    };
    page->goodsGrid->rowDoubleClicked(0);
    EXPECT_EQ(data->db().scalar("select [商品名称] from [商品信息]").toString(), "百事可乐");
    // Renaming leaves the stock as it was.
    EXPECT_DOUBLE_EQ(data->db().scalar("select [数量] from [商品信息]").toDouble(), 12);
}

// Both names contain 洗头, but only the first contains a star. If the star acted as a wildcard, both
// rows would match and the count would be 2.
TEST_F(GoodsPageUi, FiltersNarrowTheGoodsListLiterally)
{
    addItem("S01", "洗头*特价", "服务类", "0");
    addItem("S02", "洗头", "服务类", "0");
    test::typeText(page->goodsNameEdit, "*");
    EXPECT_EQ(OstrelDMForm->ADODS_spxx.recordCount(), 1);
    page->goodsNameEdit->clear();
    EXPECT_EQ(OstrelDMForm->ADODS_spxx.recordCount(), 2);
}

TEST_F(GoodsPageUi, ReceiptAndReturnFromTheGoodsPage)
{
    // The category has to exist before addItem can choose it in the goods dialog.
    scripts["splbForm"] = [&](QDialog*) {
        test::typeText(splbForm->nameEdit, "饮料");
        splbForm->okButton->click();
        return splbForm->result();
    };
    page->addCategoryButton->click();
    addItem("S01", "洗剪吹", "服务类", "0");
    addItem("A01", "可乐", "饮料", "10");
    // The button works on the current item, so the service item is chosen first; its refusal comes
    // before any dialog opens.
    OstrelDMForm->ADODS_spxx.locate("商品编号", "S01");
    page->moveGoodsButton->click();
    EXPECT_EQ(lastMessage(), "服务类商品不能进退货！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Warning);
    EXPECT_FALSE(dialogsShown.contains("spjthForm"));

    OstrelDMForm->ADODS_spxx.locate("商品编号", "A01");
    scripts["spjthForm"] = [&](QDialog*) {
        EXPECT_EQ(spjthForm->codeLabel->text(), "A01");
        // The price of 20 comes from addItem, the stock of 10 from the call above.
        EXPECT_EQ(spjthForm->salePriceLabel->text(), "20元");
        EXPECT_EQ(spjthForm->stockLabel->text(), "10");
        EXPECT_EQ(spjthForm->quantityLabel->text(), "进货数量：");
        // Choosing the return changes the caption, and the refusal below names the quantity by
        // that same caption.
        spjthForm->returnRadio->setChecked(true);
        EXPECT_EQ(spjthForm->quantityLabel->text(), "退货数量：");
        spjthForm->quantityEdit->setText("1.2.3");
        spjthForm->okButton->click();
        EXPECT_EQ(lastMessage(), "退货数量必须是数字！");
        spjthForm->quantityEdit->setText("12");
        spjthForm->okButton->click();
        return spjthForm->result();
    };
    page->moveGoodsButton->click();
    // 10 in stock less 12 returned gives -2: a return larger than the stock is accepted. The next
    // line checks that the list still stands on the same item after the save.
    EXPECT_DOUBLE_EQ(OstrelDMForm->ADODS_spxx.toDouble("数量"), -2);
    EXPECT_EQ(OstrelDMForm->ADODS_spxx.text("商品编号"), "A01");
    // The journal keeps returns as negative quantities; the highest rowid is the newest entry.
    EXPECT_DOUBLE_EQ(data->db().scalar("select [数量] from [商品进退单] order by rowid desc").toDouble(), -12);
    // The opening stock of A01 and its return. The service item was added with 0 and has no entry.
    EXPECT_EQ(count("商品进退单"), 2);
}

TEST_F(GoodsPageUi, RedemptionCatalogueAddModifyDelete)
{
    scripts["dhspForm"] = [&](QDialog*) {
        EXPECT_TRUE(dhspForm->adding());
        dhspForm->codeEdit->setText("G1");
        dhspForm->okButton->click();
        EXPECT_EQ(lastMessage(), "商品名称不能为空！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        test::typeText(dhspForm->nameEdit, "水杯");
        // The stock box is left alone, so the saved item has a stock of 0.
        dhspForm->pointsEdit->setText("30");
        dhspForm->okButton->click();
        return dhspForm->result();
    };
    page->addRedemptionButton->click();
    EXPECT_EQ(OstrelDMForm->ADODS_dhsp.recordCount(), 1);
    EXPECT_EQ(OstrelDMForm->ADODS_dhsp.toInt("库存数量"), 0);
    EXPECT_TRUE(page->redemptionGrid->isColumnHidden(0));
    // Replaces the adding script: the same dialog now opens filled with the stored values, and
    // only the stock is changed.
    scripts["dhspForm"] = [&](QDialog*) {
        EXPECT_EQ(dhspForm->stockEdit->text(), "0");
        EXPECT_EQ(dhspForm->pointsEdit->text(), "30");
        dhspForm->stockEdit->setText("5");
        dhspForm->okButton->click();
        return dhspForm->result();
    };
    page->modifyRedemptionButton->click();
    EXPECT_EQ(data->db().scalar("select [库存数量] from [兑换商品]").toInt(), 5);
    // No reply is queued, so the deletion goes through.
    page->deleteRedemptionButton->click();
    EXPECT_EQ(count("兑换商品"), 0);
}

TEST_F(GoodsPageUi, Screenshot)
{
    // Returns 1, the value of QDialog::Accepted.
    scripts["splbForm"] = [&](QDialog*) { test::typeText(splbForm->nameEdit, "洗护用品"); splbForm->okButton->click(); return 1; };
    page->addCategoryButton->click();
    addItem("S001", "洗剪吹", "服务类", "0");
    addItem("S002", "烫发", "服务类", "0");
    addItem("P001", "洗发水", "洗护用品", "24");
    // Written straight to the table, so the data set shows the rows only after the requery.
    data->db().exec("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values('G1','保温杯',10,300),('G2','雨伞',5,200)");
    OstrelDMForm->ADODS_dhsp.requery();
    mainForm->resize(1280, 800);
    mainForm->switchMode(4);
    mainForm->pageButtonClicked(1);
    mainForm->show();
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    // QV_SHOTS chooses the folder, with the system's temporary folder as the fallback. The folder
    // must exist: saving does not create it, and the check on save() would fail.
    const QString dir = qEnvironmentVariable("QV_SHOTS", QDir::tempPath());
    EXPECT_TRUE(mainForm->grab().save(dir + "/goods_page.png"));
    // The dialog is prepared and shown directly instead of through the page's button, so no script
    // is needed and it stays open for the picture.
    spszForm->prepareAdd();
    spszForm->noteClicked();
    spszForm->show();
    QApplication::processEvents();
    EXPECT_TRUE(spszForm->grab().save(dir + "/goods_dialog.png"));
    spszForm->hide();
}

TEST_F(GoodsPageUi, GoodsDialogRefusalsKeepTheDialogOpenWithItsTextAndFocusTheField)
{
    addItem("A01", "可乐", "服务类", "0");
    struct Case {
        const char* code;
        const char* name;
        const char* minRate;
        int mode;
        const char* commission;
        const char* message;
        // Points to the member that should receive the focus. Its type admits only line edits, so
        // the category combo box is checked separately at the end of the test.
        QLineEdit* TspszForm::*focus;
    };
    // Each row breaks one rule and is otherwise acceptable, so the message can only come from that
    // rule. A01 is the code stored above. The last two rows hold the same bad text, 5..1, and
    // differ only in the mode, which decides whether the message speaks of a rate or an amount.
    const Case cases[] = {
        {"", "洗剪吹", "0", 0, "0.00", "商品编号不能为空！", &TspszForm::codeEdit},
        {"S01", "", "0", 0, "0.00", "商品名称不能为空！", &TspszForm::nameEdit},
        {"A01", "雪碧", "0", 0, "0.00", "该商品编号已存在！", &TspszForm::codeEdit},
        {"S01", "洗剪吹", "1.2.3", 0, "0.00", "最低折扣必须是数字！", &TspszForm::minRateEdit},
        {"S01", "洗剪吹", "0.9", 1, "5..1", "提成比例必须是数字！", &TspszForm::commissionEdit},
        {"S01", "洗剪吹", "0.9", 2, "5..1", "提成金额必须是数字！", &TspszForm::commissionEdit},
    };
    scripts["spszForm"] = [&](QDialog*) {
        for (const Case& c : cases) {
            // Cleared for each case so that messages[0] belongs to this save.
            messages.clear();
            spszForm->codeEdit->setText(QString::fromUtf8(c.code));
            spszForm->nameEdit->setText(QString::fromUtf8(c.name));
            spszForm->minRateEdit->setText(QString::fromUtf8(c.minRate));
            // The mode is set before the commission text because mode 0 writes 0.00 into that box;
            // the other way round the text of the case could be lost.
            spszForm->commissionModeCombo->setCurrentIndex(c.mode);
            spszForm->commissionModeChanged();
            spszForm->commissionEdit->setText(QString::fromUtf8(c.commission));
            spszForm->unitEdit->setFocus();  // away from every field a refusal can pick
            spszForm->saveButton->click();
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns int, so the checks here are EXPECT with an explicit skip when there is no
            // message to read.
            EXPECT_EQ(messages.size(), 1) << c.message;
            if (messages.isEmpty()) continue;
            EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages[0].icon, MessageIcon::Error);
            EXPECT_EQ(messages[0].title, "提示信息");
            EXPECT_TRUE(spszForm->isVisible()) << c.message;
            EXPECT_EQ(spszForm->result(), QDialog::Rejected);
            EXPECT_EQ(spszForm->focusWidget(), spszForm->*c.focus) << c.message;
            EXPECT_EQ(spszForm->nameEdit->text(), QString::fromUtf8(c.name));
            EXPECT_EQ(spszForm->commissionEdit->text(), QString::fromUtf8(c.commission));
        }
        return spszForm->result();
    };
    page->addGoodsButton->click();
    // Only the item added at the start; none of the refused saves wrote a row.
    EXPECT_EQ(count("商品信息"), 1);
    EXPECT_EQ(count("商品进退单"), 0);

    // With no category at all the list is empty and its refusal comes first.
    data->db().exec("delete from [商品类别]");
    scripts["spszForm"] = [&](QDialog*) {
        // The categories were deleted behind the data set's back and nothing is requeried here, so
        // the dialog has to read them anew when it opens.
        EXPECT_EQ(spszForm->categoryCombo->count(), 0);
        // The focus starts on another field, so that the refusal has to move it.
        spszForm->nameEdit->setFocus();
        spszForm->saveButton->click();
        EXPECT_EQ(lastMessage(), "所属类别不能为空！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        EXPECT_EQ(spszForm->focusWidget(), spszForm->categoryCombo);
        EXPECT_TRUE(spszForm->isVisible());
        return spszForm->result();
    };
    page->addGoodsButton->click();
    EXPECT_EQ(count("商品信息"), 1);
}

TEST_F(GoodsPageUi, ModifyingAnotherCategoryRenamesItButNotTheGoodsFiledUnderIt)
{
    data->db().exec("insert into [商品类别] ([类别编号],[类别名称]) values('07','饮料')");
    // The new category came by SQL: the data set is read again first, then the page's filter is
    // refilled.
    OstrelDMForm->ADODS_splb.requery();
    page->fillCategoryFilter();
    addItem("A01", "可乐", "饮料", "0");
    ASSERT_TRUE(OstrelDMForm->ADODS_splb.locate("类别名称", "饮料"));
    scripts["splbForm"] = [&](QDialog*) {
        EXPECT_EQ(splbForm->codeEdit->text(), "07");
        EXPECT_EQ(splbForm->nameEdit->text(), "饮料");
        splbForm->nameEdit->clear();
        test::typeText(splbForm->nameEdit, "冷饮");
        splbForm->okButton->click();
        return splbForm->result();
    };
    // Opens the dialog by a double-click on the row that locate() made current.
    page->categoriesGrid->rowDoubleClicked(OstrelDMForm->ADODS_splb.recNo());
    EXPECT_TRUE(messages.isEmpty());
    // Still two rows: the category was updated in place, keeping its code 07.
    EXPECT_EQ(count("商品类别"), 2);
    EXPECT_EQ(data->db().scalar("select [类别编号] from [商品类别] where [类别名称]='冷饮'").toString(), "07");
    // Goods store the category's name as text, so A01 keeps the old name, which the filter no
    // longer offers.
    EXPECT_EQ(data->db().scalar("select [所属类别] from [商品信息] where [商品编号]='A01'").toString(), "饮料");
    EXPECT_NE(page->categoryCombo->findText("冷饮"), -1);
    EXPECT_EQ(page->categoryCombo->findText("饮料"), -1);
}

TEST_F(GoodsPageUi, DeletingGoodsAsksFirstAndLeavesEveryOtherTableAlone)
{
    // A stock of 12 gives the item a journal row, and the next line a points row, so there is
    // something that the deletion could wrongly take along.
    addItem("A01", "可乐", "服务类", "12");
    data->db().exec("insert into [积分商品] ([商品编号],[商品名称],[所得积分]) values('A01','可乐',5)");
    ASSERT_TRUE(OstrelDMForm->ADODS_spxx.locate("商品编号", "A01"));
    // The first click is answered no and must change nothing; the second has no queued reply and
    // deletes.
    answers << false;
    page->deleteGoodsButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "您确定删除本记录吗？");
    EXPECT_EQ(messages[0].title, "删除");
    EXPECT_EQ(messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(count("商品信息"), 1);
    page->deleteGoodsButton->click();
    EXPECT_EQ(count("商品信息"), 0);
    EXPECT_EQ(OstrelDMForm->ADODS_spxx.recordCount(), 0);
    EXPECT_EQ(count("商品进退单"), 1);
    EXPECT_EQ(count("积分商品"), 1);
}

TEST_F(GoodsPageUi, ButtonsNeedingARowDoNothingOnEmptyLists)
{
    ASSERT_EQ(OstrelDMForm->ADODS_spxx.recordCount(), 0);
    ASSERT_EQ(OstrelDMForm->ADODS_dhsp.recordCount(), 0);
    for (QPushButton* b : {page->modifyGoodsButton, page->deleteGoodsButton, page->moveGoodsButton, page->modifyRedemptionButton,
                           page->deleteRedemptionButton})
        b->click();
    // The handlers are also called directly, because a double-click reaches them without going
    // through the buttons.
    page->ModifyGoodsClick();  // as a double-click on the empty grid
    page->ModifyRedemptionClick();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(dialogsShown.isEmpty());
}

TEST_F(GoodsPageUi, ReceiptReturnAndEmptyQuantityMoveJournalAndStockFromTheShownStock)
{
    data->db().exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料')");
    addItem("A01", "可乐", "饮料", "0");
    // moved is the signed quantity expected in the journal, and stock is 10 + moved: 5 received
    // gives 15, 12 returned gives -2. An empty quantity counts as 0 and still writes a journal
    // row.
    struct Case { bool isReturn; const char* quantity; double moved; double stock; };
    const Case cases[] = {
        {false, "5", 5, 15},
        {true, "12", -12, -2},
        {false, "", 0, 10},
        {true, "", 0, 10},
    };
    for (const Case& c : cases) {
        // Puts the stock back to 10 for each case. The requery is needed because the row is
        // changed by SQL while the dialog shows the data set's value.
        data->db().exec("update [商品信息] set [数量]=10");
        OstrelDMForm->ADODS_spxx.requery();
        const int before = count("商品进退单");
        scripts["spjthForm"] = [&](QDialog*) {
            EXPECT_EQ(spjthForm->stockLabel->text(), "10");
            EXPECT_TRUE(spjthForm->stockInRadio->isChecked());
            EXPECT_EQ(spjthForm->quantityEdit->text(), "");
            if (c.isReturn) spjthForm->returnRadio->setChecked(true);
            spjthForm->quantityEdit->setText(QString::fromUtf8(c.quantity));
            // The spaces around the note are there to be trimmed: the journal must hold 供应商A
            // alone.
            spjthForm->noteEdit->setText(" 供应商A ");
            spjthForm->okButton->click();
            if (!*c.quantity) {
                EXPECT_EQ(spjthForm->quantityEdit->text(), "0");
            }
            return spjthForm->result();
        };
        page->moveGoodsButton->click();
        EXPECT_TRUE(messages.isEmpty()) << lastMessage().toStdString();
        // An ASSERT, since rows[0] below needs the new row to exist.
        ASSERT_EQ(count("商品进退单"), before + 1) << c.quantity;
        QVector<QVector<QVariant>> rows;
        data->db().query("select [数量],[备注],[商品编号],[日期] from [商品进退单] order by rowid desc limit 1", {}, nullptr, &rows);
        EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), c.moved) << c.quantity;
        EXPECT_EQ(rows[0][1].toString(), "供应商A");
        EXPECT_EQ(rows[0][2].toString(), "A01");
        EXPECT_EQ(rows[0][3].toString(), qv::dbDate(qv::today()));
        EXPECT_DOUBLE_EQ(data->db().scalar("select [数量] from [商品信息]").toDouble(), c.stock) << c.quantity;
        // The list must show the new stock as well, not just the table.
        EXPECT_DOUBLE_EQ(OstrelDMForm->ADODS_spxx.toDouble("数量"), c.stock);
    }

    // A quantity that is not a number keeps the dialog open on the field and writes nothing.
    const int before = count("商品进退单");
    scripts["spjthForm"] = [&](QDialog*) {
        // Both texts consist only of digits and points, yet neither is a number.
        for (const char* bad : {"1.2.3", "."}) {
            spjthForm->quantityEdit->setText(QString::fromUtf8(bad));
            spjthForm->noteEdit->setFocus();
            spjthForm->okButton->click();
            EXPECT_EQ(lastMessage(), "进货数量必须是数字！");
            EXPECT_EQ(messages.last().icon, MessageIcon::Error);
            EXPECT_EQ(spjthForm->focusWidget(), spjthForm->quantityEdit);
            EXPECT_TRUE(spjthForm->isVisible());
        }
        return spjthForm->result();
    };
    page->moveGoodsButton->click();
    EXPECT_EQ(count("商品进退单"), before);
    // 10 is what the last case above left behind, having moved 0.
    EXPECT_DOUBLE_EQ(data->db().scalar("select [数量] from [商品信息]").toDouble(), 10);
}

TEST_F(GoodsPageUi, CategoryFilterAndNameNarrowTogetherAndSurviveSavingAnItem)
{
    data->db().exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料')");
    OstrelDMForm->ADODS_splb.requery();
    page->fillCategoryFilter();
    addItem("A01", "可乐", "饮料", "0");
    addItem("A02", "雪碧", "饮料", "0");
    addItem("S01", "洗头", "服务类", "0");
    // The reference serves the whole test: the same data set object is reopened after each save.
    qv::DataSet& goods = OstrelDMForm->ADODS_spxx;
    EXPECT_EQ(goods.recordCount(), 3);
    page->categoryCombo->setCurrentText("饮料");
    EXPECT_EQ(goods.recordCount(), 2);
    // Of 可乐 and 雪碧 in the chosen category only the first contains 可.
    test::typeText(page->goodsNameEdit, "可");
    ASSERT_EQ(goods.recordCount(), 1);
    EXPECT_EQ(goods.text("商品编号"), "A01");
    // One of the two new drinks matches the typed name and one does not, so the count goes from 1
    // to 2. A filter lost in the save would show all five items.
    addItem("A03", "可口可乐", "饮料", "0");
    addItem("A04", "雪碧大瓶", "饮料", "0");
    EXPECT_EQ(goods.recordCount(), 2);  // the reopened list keeps the filter
    // Dropping the category leaves the name filter alone: 可乐 and 可口可乐 still match, and 洗头 does
    // not.
    page->categoryCombo->setCurrentText("所有类别");
    EXPECT_EQ(goods.recordCount(), 2);
    page->goodsNameEdit->clear();
    EXPECT_EQ(goods.recordCount(), 5);
}

TEST_F(GoodsPageUi, RedemptionCatalogueRefusalsFocusTheirFieldAndDeleteAsksFirst)
{
    struct Case { const char* name; const char* stock; const char* points; const char* message; QLineEdit* TdhspForm::*focus; };
    // A name of spaces only counts as empty. 99999999999 is made of digits but exceeds 2147483647,
    // the largest 32-bit signed integer, so it is refused for its size and not as a non-number.
    const Case cases[] = {
        {"  ", "5", "30", "商品名称不能为空！", &TdhspForm::nameEdit},
        {"水杯", "99999999999", "30", "库存数量不能大于2147483647！", &TdhspForm::stockEdit},
        {"水杯", "5", "99999999999", "兑换积分不能大于2147483647！", &TdhspForm::pointsEdit},
    };
    scripts["dhspForm"] = [&](QDialog*) {
        for (const Case& c : cases) {
            messages.clear();
            dhspForm->nameEdit->setText(QString::fromUtf8(c.name));
            dhspForm->stockEdit->setText(QString::fromUtf8(c.stock));
            dhspForm->pointsEdit->setText(QString::fromUtf8(c.points));
            // Moves the focus to a field that none of the cases expects.
            dhspForm->codeEdit->setFocus();
            dhspForm->okButton->click();
            EXPECT_EQ(messages.size(), 1);
            if (messages.isEmpty()) continue;
            EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages[0].icon, MessageIcon::Error);
            EXPECT_EQ(dhspForm->focusWidget(), dhspForm->*c.focus) << c.message;
            EXPECT_TRUE(dhspForm->isVisible());
        }
        return dhspForm->result();
    };
    page->addRedemptionButton->click();
    // No refused save may have written a row.
    EXPECT_EQ(count("兑换商品"), 0);

    data->db().exec("insert into [兑换商品] ([商品编号],[商品名称],[库存数量],[兑换积分]) values('G1','雨伞',5,200)");
    OstrelDMForm->ADODS_dhsp.requery();
    messages.clear();
    answers << false;
    page->deleteRedemptionButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "您确定删除本记录吗？");
    EXPECT_EQ(messages[0].title, "删除");
    EXPECT_EQ(messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(count("兑换商品"), 1);
    page->deleteRedemptionButton->click();
    EXPECT_EQ(count("兑换商品"), 0);
    EXPECT_EQ(OstrelDMForm->ADODS_dhsp.recordCount(), 0);
}

TEST_F(GoodsPageUi, ModifyingShowsTheStoredCommissionModeWithItsCaptionUnitAndState)
{
    data->db().exec("insert into [商品信息] ([商品编号],[商品名称],[所属类别],[预售单价],[数量],[最低折扣],[提成类别],[提成比例/金额]) values"
                    "('A1','护理','服务类',100,0,0.85,2,1.5),('A2','洗发','服务类',30,0,0,1,10),('A3','毛巾','服务类',5,0,1,0,0)");
    // The list has to read the inserted rows before locate() can find them.
    OstrelDMForm->ADODS_spxx.requery();
    struct Case { const char* code; int mode; const char* caption; const char* unit; bool enabled; const char* value; const char* minRate; };
    // The amount item comes first, so that the items after it show their own captions.
    const Case cases[] = {
        {"A1", 2, "提成金额：", "元", true, "1.50", "0.85"},
        {"A3", 0, "提成比例：", "%", false, "0.00", "1.00"},
        {"A1", 2, "提成金额：", "元", true, "1.50", "0.85"},
        {"A2", 1, "提成比例：", "%", true, "10.00", "0.00"},
    };
    // The dialog is reused, so its caption, unit and enabled state could linger from the item
    // before. A1 is shown twice so that both A3 and A2 follow an amount item and must change 元
    // back to %.
    for (const Case& c : cases) {
        ASSERT_TRUE(OstrelDMForm->ADODS_spxx.locate("商品编号", QString::fromUtf8(c.code)));
        scripts["spszForm"] = [&](QDialog*) {
            EXPECT_EQ(spszForm->commissionModeCombo->currentIndex(), c.mode) << c.code;
            EXPECT_EQ(spszForm->commissionLabel->text(), QString::fromUtf8(c.caption)) << c.code;
            EXPECT_EQ(spszForm->commissionUnitLabel->text(), QString::fromUtf8(c.unit)) << c.code;
            EXPECT_EQ(spszForm->commissionEdit->isEnabled(), c.enabled) << c.code;
            // Stored numbers are shown with two decimals: 1.5 becomes 1.50 and 10 becomes 10.00.
            EXPECT_EQ(spszForm->commissionEdit->text(), QString::fromUtf8(c.value)) << c.code;
            EXPECT_EQ(spszForm->minRateEdit->text(), QString::fromUtf8(c.minRate)) << c.code;
            EXPECT_EQ(spszForm->categoryCombo->currentText(), "服务类");
            return int(QDialog::Rejected);  // 取消: nothing written
        };
        page->modifyGoodsButton->click();
    }
    // Opening and cancelling the dialog, even twice for A1, leaves the stored amount as it was.
    EXPECT_DOUBLE_EQ(data->db().scalar("select [提成比例/金额] from [商品信息] where [商品编号]='A1'").toDouble(), 1.5);
}
