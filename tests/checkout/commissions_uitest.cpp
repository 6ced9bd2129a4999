/*
 * Drives the employees page and the commission windows through their own widgets and checks
 * messages, datasets and tables afterwards. A lambda stored in scripts under a window's name plays
 * the user when that window opens, and its return value stands for the dialog's result. Control
 * nests: openSplit opens ygtcForm, whose script clicks the add button, which opens tcszForm and
 * runs its script in turn. Scripts must therefore be registered before the click or call that
 * opens their window. The fixture's three employees and the order they were added in decide who
 * receives which share.
 */
#include "app/TmainForm.h"
#include "checkout/TtcszForm.h"
#include "checkout/TygszForm.h"
#include "checkout/TygtcForm.h"
#include "checkout/employees_page.h"
#include "data/OstrelDM.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace qv;
using qv::ui::MessageIcon;

namespace {
class CommissionUi : public test::UiFixture {
protected:
    // The base fixture and the login come first because the page is fetched from mainForm
    // afterwards. The cast is unchecked, so page 8 must remain the EmployeesPage. The employees
    // are entered through the window itself, and the tests count on 小王 being offered a share
    // before 小李.
    void SetUp() override
    {
        UiFixture::SetUp();
        login();
        page = static_cast<EmployeesPage*>(mainForm->page(8));
        for (const char* n : {"小王", "小李", "小张"}) addEmployee(QString::fromUtf8(n));
    }
    // Installs a script that types the name and presses OK, then clicks the add button to trigger
    // it. The script replaces an earlier one for ygszForm and stays installed. A refused name also
    // returns here, because the script hands back the window's result without waiting for
    // acceptance.
    void addEmployee(const QString& name)
    {
        scripts["ygszForm"] = [this, name](QDialog*) {
            test::typeText(ygszForm->nameEdit, name);
            ygszForm->okButton->click();
            return ygszForm->result();
        };
        page->addButton->click();
    }
    // The share window answers with the given texts, one per opening.
    void shares(QStringList values)
    {
        // The lambda is mutable because it uses up its own copy of the list: with {"6", "4"} the
        // first opening gets 6 and the second 4. An opening after the list has run out gets an
        // empty text, which the window takes as a share of 0.
        scripts["tcszForm"] = [this, values](QDialog*) mutable {
            tcszForm->shareEdit->setText(values.isEmpty() ? QString() : values.takeFirst());
            tcszForm->okButton->click();
            return tcszForm->result();
        };
    }
    // Counts the shares filed in the work table. A share accepted in the window shows up in
    // ADODS_tmptc first and reaches this table when the split is confirmed.
    int workRows() { return data->db().scalar("select count(*) from [临时员工提成]").toInt(); }
    EmployeesPage* page = nullptr;
};
} // namespace

TEST_F(CommissionUi, EmployeePageAddsModifiesAndRefuses)
{
    EXPECT_EQ(OstrelDMForm->ADODS_ygxx.recordCount(), 3);
    EXPECT_TRUE(page->employeesGrid->isColumnHidden(0));
    addEmployee("小王");
    EXPECT_EQ(lastMessage(), "该员工姓名已存在！");
    addEmployee("");
    EXPECT_EQ(lastMessage(), "员工姓名不能为空！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Error);
    EXPECT_EQ(OstrelDMForm->ADODS_ygxx.recordCount(), 3);

    // Puts the dataset on 小王, the record the edit window is expected to show.
    OstrelDMForm->ADODS_ygxx.first();
    scripts["ygszForm"] = [this](QDialog*) {
        // An existing employee's name is locked while the job can be changed, so the later lookup
        // by 小王 still finds the row.
        EXPECT_TRUE(ygszForm->nameEdit->isReadOnly());
        EXPECT_EQ(ygszForm->nameEdit->text(), "小王");
        test::typeText(ygszForm->jobEdit, "发型师");
        ygszForm->okButton->click();
        return ygszForm->result();
    };
    page->employeesGrid->rowDoubleClicked(0);
    EXPECT_EQ(data->db().scalar("select [职务] from [员工信息] where [员工姓名]='小王'").toString(), "发型师");
    // No reply is queued in answers, so the confirmation question counts as accepted and the
    // record goes: 3 - 1 = 2.
    page->deleteButton->click();
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(OstrelDMForm->ADODS_ygxx.recordCount(), 2);
}

TEST_F(CommissionUi, ConfirmedSplitFilesTheSharesAndHandsBackNames)
{
    // The pool is 10 %. The first share leaves 10 - 6 = 4, and the second takes exactly those 4,
    // so the split ends with nothing left.
    shares({"6", "4"});
    scripts["ygtcForm"] = [this](QDialog*) {
        EXPECT_EQ(ygtcForm->priceLabel->text(), "100.00元");
        EXPECT_EQ(ygtcForm->quantityLabel->text(), "2");
        EXPECT_EQ(OstrelDMForm->ADODS_tmptc.columns().value(1), "提成比例(%)");
        ygtcForm->addShareButton->click();
        // The summary is filled in when the share window opens and is not refreshed by OK. Read
        // after the click, it still shows the state before that share: no employees and 10.00 %,
        // then one employee and 4.00 %.
        EXPECT_EQ(tcszForm->summaryLabel->text(), "该商品已有0个员工参与提成，提成比例还剩10.00%。");
        ygtcForm->addShareButton->click();
        EXPECT_EQ(tcszForm->summaryLabel->text(), "该商品已有1个员工参与提成，提成比例还剩4.00%。");
        // Whoever has a share leaves the available list, so 3 - 2 = 1 employee remains.
        EXPECT_EQ(OstrelDMForm->ADODS_syyg.recordCount(), 1);
        ygtcForm->doneButton->click();
        return ygtcForm->result();
    };
    // The quantity is passed with blanks around it to show that the window displays it trimmed, as
    // "2".
    const TygtcForm::Result r = ygtcForm->openSplit(1, 10, 100, " 2 ", "A01", "护理", 9, qv::commissions::CountConsumption);
    EXPECT_TRUE(r.confirmed);
    EXPECT_EQ(r.names, "小王;小李;");
    EXPECT_EQ(workRows(), 2);
    // The split's dataset is open while the window is up and must be closed again once openSplit
    // returns.
    EXPECT_FALSE(OstrelDMForm->ADODS_tmptc.isOpen());
}

TEST_F(CommissionUi, TooLargeShareIsRefusedAndCloseBoxRecordsNothing)
{
    // The second text is meant to be refused: after 10 of 10 nothing is left, so 0.5 is too much
    // while 0 still fits.
    shares({"10", "0.5", "0"});
    scripts["ygtcForm"] = [this](QDialog*) {
        ygtcForm->addShareButton->click();  // 小王 takes the whole pool
        ygtcForm->addShareButton->click();  // 0.5 is refused, the share window stays open
        EXPECT_EQ(lastMessage(), "员工的提成金额或比例不能超过该商品的剩余提成！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Warning);
        EXPECT_EQ(tcszForm->summaryLabel->text(), "该商品已有1个员工参与提成，提成比例还剩0.00%。");
        // The refused share left no row behind, so 小王's is the single one.
        EXPECT_EQ(OstrelDMForm->ADODS_tmptc.recordCount(), 1);
        ygtcForm->addShareButton->click();  // 0 fits
        EXPECT_EQ(OstrelDMForm->ADODS_tmptc.recordCount(), 2);
        // Taking 小王's share back puts him at the end of the available list.
        OstrelDMForm->ADODS_tmptc.first();
        // Acts on the current record of ADODS_tmptc, which is why the dataset was moved to 小王's
        // row first.
        ygtcForm->removeShareButton->click();
        OstrelDMForm->ADODS_syyg.last();
        EXPECT_EQ(OstrelDMForm->ADODS_syyg.text("员工姓名"), "小王");
        // The second employee's share of 0 is still in the split, so giving back 小王's 10 restores
        // the full pool: 0 + 10 = 10.
        EXPECT_DOUBLE_EQ(ygtcForm->split().remaining, 10);
        ygtcForm->reject();  // the close box
        return ygtcForm->result();
    };
    const TygtcForm::Result r = ygtcForm->openSplit(1, 10, 100, "1", "A01", "护理", 3, qv::commissions::BillSearch);
    EXPECT_FALSE(r.confirmed);
    // One share was still listed when the window was rejected, yet none was filed: closing
    // discards the split instead of storing part of it.
    EXPECT_EQ(workRows(), 0);
    EXPECT_FALSE(OstrelDMForm->ADODS_syyg.isOpen());
}

TEST_F(CommissionUi, ItemWithPoolZeroOpensNoSplit)
{
    // Three of the items have a pool of 0, one for each commission mode 0, 1 and 2, so the refusal
    // is shown to depend on the pool and not on the mode. A03 has a pool of 5 in mode 2 and is the
    // one that must open the window.
    data->db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[提成类别],[提成比例/金额]) values"
                    "('A00','纸巾',1,0,0),('A01','护理',100,1,0),('A02','毛巾',5,2,0),('A03','洗发',30,2,5)");
    // A pool of 0 opens no split, whatever the mode; neither does an unknown code.
    for (const char* code : {"A00", "A01", "A02", "ZZZ"})
        EXPECT_FALSE(ygtcForm->openSplitForItem(QString::fromUtf8(code), "x", 5, "1", 1, 1).confirmed) << code;
    EXPECT_FALSE(dialogsShown.contains("ygtcForm"));
    scripts["ygtcForm"] = [this](QDialog*) {
        // Mode 2 shares out an amount of money, so the heading changes from the percentage that
        // mode 1 shows.
        EXPECT_EQ(OstrelDMForm->ADODS_tmptc.columns().value(1), "提成金额");
        return ygtcForm->result();
    };
    ygtcForm->openSplitForItem("A03", "洗发", 30, "1", 2, 1);
    EXPECT_TRUE(dialogsShown.contains("ygtcForm"));
}

TEST_F(CommissionUi, Screenshot)
{
    shares({"6"});
    // The pictures go to the directory named by QV_SHOTS, or to the temporary directory when it is
    // unset. The directory must be writable, since save returns false otherwise and the test
    // fails.
    const QString dir = qEnvironmentVariable("QV_SHOTS", QDir::tempPath());
    scripts["ygtcForm"] = [this, dir](QDialog*) {
        ygtcForm->addShareButton->click();
        ygtcForm->show();
        // Lets the pending show and layout events run before the window is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(ygtcForm->grab().save(dir + "/commission_window.png"));
        // split() gives read access only while prepare wants a pointer it may change, hence the
        // cast. Using the window's own split makes the picture show real figures, with 6 of 10
        // already given away.
        tcszForm->prepare(const_cast<qv::commissions::Split*>(&ygtcForm->split()), "小李", 1);
        tcszForm->show();
        QApplication::processEvents();
        EXPECT_TRUE(tcszForm->grab().save(dir + "/share_window.png"));
        tcszForm->hide();
        ygtcForm->hide();
        // 0 is QDialog::Rejected, so the split made for the picture is not confirmed.
        return 0;
    };
    ygtcForm->openSplit(1, 10, 100, "2", "A01", "头部护理", 1, 1);
    mainForm->switchMode(4);
    mainForm->pageButtonClicked(4);
    mainForm->show();
    QApplication::processEvents();
    EXPECT_TRUE(mainForm->grab().save(dir + "/employees_page.png"));
}

TEST_F(CommissionUi, EmployeeRefusalsUseTheErrorIconKeepTheWindowOpenAndFocusTheName)
{
    struct Case { const char* name; const char* message; };
    // The blank and the padded entries show that the name is trimmed before it is checked: "  "
    // counts as empty, and " 小李 " collides with the stored 小李.
    const Case cases[] = {{"", "员工姓名不能为空！"}, {"  ", "员工姓名不能为空！"}, {"小李", "该员工姓名已存在！"}, {" 小李 ", "该员工姓名已存在！"}};
    // Capturing cases by reference works because the script runs inside the click further down,
    // while the array is still in scope.
    scripts["ygszForm"] = [&](QDialog*) {
        for (const Case& c : cases) {
            // Cleared for each case so that the count of 1 below refers to this attempt alone.
            messages.clear();
            ygszForm->nameEdit->setText(QString::fromUtf8(c.name));
            ygszForm->jobEdit->setText("技师");
            // Focus is moved away from the name first. Otherwise the later focus check would pass
            // even if the refusal did not move it back.
            ygszForm->noteEdit->setFocus();
            ygszForm->okButton->click();
            EXPECT_EQ(messages.size(), 1) << c.name;
            // The size check above does not stop the loop, so this keeps messages[0] from being
            // read in an empty list.
            if (messages.isEmpty()) continue;
            EXPECT_EQ(messages[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages[0].icon, MessageIcon::Error);
            EXPECT_EQ(messages[0].title, "提示信息");
            EXPECT_EQ(ygszForm->focusWidget(), ygszForm->nameEdit) << c.name;
            EXPECT_TRUE(ygszForm->isVisible());
            EXPECT_EQ(ygszForm->jobEdit->text(), "技师");
        }
        return ygszForm->result();
    };
    page->addButton->click();
    EXPECT_EQ(data->db().scalar("select count(*) from [员工信息]").toInt(), 3);
    // The four refused attempts carried the job 技师, so finding it nowhere proves that none of them
    // was written.
    EXPECT_EQ(data->db().scalar("select count(*) from [员工信息] where [职务]='技师'").toInt(), 0);
}

TEST_F(CommissionUi, TooLargeShareKeepsTheShareWindowOpenOnItsEdit)
{
    scripts["tcszForm"] = [this](QDialog*) {
        EXPECT_EQ(tcszForm->shareEdit->text(), "5.00");  // preset with what is left
        // One hundredth above the remaining 5.00, the closest two-decimal value that must be
        // refused.
        tcszForm->shareEdit->setText("5.01");
        tcszForm->okButton->setFocus();
        tcszForm->okButton->click();
        EXPECT_EQ(lastMessage(), "员工的提成金额或比例不能超过该商品的剩余提成！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Warning);
        EXPECT_EQ(tcszForm->focusWidget(), tcszForm->shareEdit);
        EXPECT_TRUE(tcszForm->isVisible());
        EXPECT_EQ(OstrelDMForm->ADODS_tmptc.recordCount(), 0);
        tcszForm->shareEdit->setText("5");  // equal to what is left is accepted
        tcszForm->okButton->click();
        return tcszForm->result();
    };
    scripts["ygtcForm"] = [this](QDialog*) {
        EXPECT_EQ(OstrelDMForm->ADODS_tmptc.columns().value(1), "提成金额");
        ygtcForm->addShareButton->click();
        EXPECT_EQ(OstrelDMForm->ADODS_tmptc.recordCount(), 1);
        EXPECT_DOUBLE_EQ(ygtcForm->split().remaining, 0);
        ygtcForm->doneButton->click();
        return ygtcForm->result();
    };
    // Mode 2 with a pool of 5, price 30, quantity 3 and mark 4. These are the figures looked for
    // in the filed row below.
    const TygtcForm::Result r = ygtcForm->openSplit(2, 5, 30, "3", "B01", "洗发", 4, qv::commissions::GoodsBrowser);
    EXPECT_TRUE(r.confirmed);
    EXPECT_EQ(r.names, "");  // only count consumption takes the names back
    QVector<QVector<QVariant>> rows;
    data->db().query("select [员工姓名],[提成比例],[数量],[消费金额],[提成类别],[标记编号] from [临时员工提成]", {}, nullptr, &rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "小王");
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 5);
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 3);
    // The row keeps the price handed to openSplit, 30, and not price times quantity, which would
    // be 90. The quantity has its own column.
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 30);
    EXPECT_EQ(rows[0][4].toInt(), 2);
    EXPECT_EQ(rows[0][5].toInt(), 4);
}

TEST_F(CommissionUi, EmptyShareIsStoredAsZeroAndStillTakesTheEmployee)
{
    shares({"  "});
    scripts["ygtcForm"] = [this](QDialog*) {
        ygtcForm->addShareButton->click();
        // The window replaces the blank text with the value it stored, so the edit shows "0".
        EXPECT_EQ(tcszForm->shareEdit->text(), "0");
        EXPECT_EQ(OstrelDMForm->ADODS_syyg.recordCount(), 2);
        EXPECT_EQ(OstrelDMForm->ADODS_tmptc.recordCount(), 1);
        // A share of 0 uses up nothing, 10 - 0 = 10, even though the employee has left the
        // available list.
        EXPECT_DOUBLE_EQ(ygtcForm->split().remaining, 10);
        ygtcForm->doneButton->click();
        return ygtcForm->result();
    };
    EXPECT_TRUE(ygtcForm->openSplit(1, 10, 100, "1", "A01", "护理", 2, qv::commissions::BillSearch).confirmed);
    EXPECT_EQ(workRows(), 1);
    EXPECT_DOUBLE_EQ(data->db().scalar("select [提成比例] from [临时员工提成]").toDouble(), 0);
    EXPECT_EQ(data->db().scalar("select [员工姓名] from [临时员工提成]").toString(), "小王");
}

TEST_F(CommissionUi, ButtonsOnEmptyListsDoNothing)
{
    data->db().exec("delete from [员工信息]");
    // The rows were deleted directly in the database, so the open dataset has to be read again
    // before the page sees an empty list.
    OstrelDMForm->ADODS_ygxx.requery();
    messages.clear();
    // Adding the employees in SetUp already opened windows, which would make the emptiness check
    // below fail.
    dialogsShown.clear();
    page->modifyButton->click();
    page->ModifyClick();  // as a double-click on the empty grid
    page->deleteButton->click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(dialogsShown.isEmpty());

    // No employee to choose and no share to take back.
    scripts["ygtcForm"] = [this](QDialog*) {
        EXPECT_EQ(OstrelDMForm->ADODS_syyg.recordCount(), 0);
        ygtcForm->addShareButton->click();
        ygtcForm->removeShareButton->click();
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(dialogsShown.contains("tcszForm"));
        // Done is accepted without a single share: the split counts as confirmed, with no names
        // and no filed rows.
        ygtcForm->doneButton->click();
        return ygtcForm->result();
    };
    const TygtcForm::Result r = ygtcForm->openSplit(1, 10, 100, "1", "A01", "护理", 1, qv::commissions::CountConsumption);
    EXPECT_TRUE(r.confirmed);
    EXPECT_EQ(r.names, "");
    EXPECT_EQ(workRows(), 0);
}

TEST_F(CommissionUi, DeletingAnEmployeeKeepsTheCommissionRowsThatNameThem)
{
    data->db().exec("insert into [员工提成] ([员工姓名],[提成比例],[日期],[消费编号],[会员卡号],[会员姓名],[数量],[消费金额],[提成类别],[标记编号]) "
                    "values('小李',6,'2024-05-06 00:00:00','20240506001','1001','赵女士',2,100,1,5)");
    // The delete button works on the dataset's current record, so a failed search has to stop the
    // test before another employee is deleted.
    ASSERT_TRUE(OstrelDMForm->ADODS_ygxx.locate("员工姓名", "小李"));
    // Queues one "no". It serves the first click and is used up by it, so the second click is
    // accepted and deletes the record.
    answers << false;
    page->deleteButton->click();
    EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(messages.last().icon, MessageIcon::Question);
    EXPECT_EQ(data->db().scalar("select count(*) from [员工信息]").toInt(), 3);
    page->deleteButton->click();
    EXPECT_EQ(data->db().scalar("select count(*) from [员工信息] where [员工姓名]='小李'").toInt(), 0);
    EXPECT_EQ(data->db().scalar("select count(*) from [员工信息]").toInt(), 2);
    // Commission rows carry the name as text and outlive the employee's record, so past
    // commissions can still be listed by name.
    EXPECT_EQ(data->db().scalar("select [员工姓名] from [员工提成]").toString(), "小李");
    EXPECT_EQ(data->db().scalar("select count(*) from [员工提成]").toInt(), 1);
}
