/*
 * Drives the member list, hierarchy and card settings pages and their dialogs by clicking buttons,
 * then compares messages, data sets and database rows. A function stored in scripts under a
 * dialog's name plays the user while that dialog is open and returns its result code. Messages are
 * recorded in messages and opened windows in dialogsShown; answers queues replies to questions,
 * and a question with no queued reply is confirmed. Windows and data sets are globals shared by
 * the pages, so a test must make the right row current before it clicks a button that acts on a
 * row.
 */
#include "app/TmainForm.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "members/TczkdjForm.h"
#include "members/ThyxxForm.h"
#include "members/TjcxfForm.h"
#include "members/TphotoForm.h"
#include "members/TyhfsForm.h"
#include "members/card_settings_page.h"
#include "members/hierarchy_page.h"
#include "members/levels.h"
#include "members/member_list_page.h"
#include "members/member_records.h"
#include "members/pick_list_ui.h"
#include "reminders/TdqtxszForm.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"
#include "widgets/edits.h"
#include "widgets/slice_runner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <functional>

using namespace qv;
using qv::ui::MessageIcon;

namespace {
// The casts are unchecked, so the page numbers must match the page types: 1 is the member list, 2
// the hierarchy and 4 the card settings.
MemberListPage* listPage() { return static_cast<MemberListPage*>(mainForm->page(1)); }
HierarchyPage* hierarchyPage() { return static_cast<HierarchyPage*>(mainForm->page(2)); }
CardSettingsPage* cardPage() { return static_cast<CardSettingsPage*>(mainForm->page(4)); }

// Registers a member straight in the database, so an open list shows it after a requery. An ASSERT
// here leaves just this helper; the calling test goes on with its failure recorded.
void addMember(const QString& card, const QString& name, const QString& introducer = {}, const QString& mode = QStringLiteral("不优惠"))
{
    MemberEntry e;
    e.card = card;
    e.name = name;
    e.level = "普通会员";
    e.mode = mode;
    e.introducer = introducer;
    e.joined = "2024-05-01";
    ASSERT_FALSE(qv::addMember(mainDb(), e));
}
// Gives an invalid QVariant when the card does not exist, which the deletion test relies on. The
// column name goes into the SQL as text because identifiers cannot be bound.
QVariant memberValue(const QString& card, const QString& column)
{
    return mainDb().scalar(QStringLiteral("select [%1] from [会员信息] where [会员卡号]=:c").arg(column), {{"c", card}});
}
// Requeries first, because members added by the helper bypass the data set, then makes the card
// the current row, on which the list's buttons act.
void selectMember(const QString& card)
{
    OstrelDMForm->ADODS_hyxx.requery();
    ASSERT_TRUE(OstrelDMForm->ADODS_hyxx.locate("会员卡号", card));
}
} // namespace

class Members : public test::UiFixture {
protected:
    void SetUp() override
    {
        // The base class sets up first, then the clock is pinned. This date is where the expected
        // 2024-05-01 defaults and the expiry one year later come from.
        test::UiFixture::SetUp();
        setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    }
};

TEST_F(Members, BuiltInLevelsAndModesAreRefusedFromTheLists)
{
    // 无卡客户 and 普通会员 are the two built-in levels, 不优惠 the built-in mode. One button is tried on
    // each level and both buttons on the mode.
    ASSERT_TRUE(OstrelDMForm->ADODS_czkdj.locate("会员卡等级", "无卡客户"));
    cardPage()->modifyLevelButton->click();
    ASSERT_TRUE(OstrelDMForm->ADODS_czkdj.locate("会员卡等级", "普通会员"));
    cardPage()->deleteLevelButton->click();
    ASSERT_TRUE(OstrelDMForm->ADODS_yhfs.locate("优惠名称", "不优惠"));
    cardPage()->modifyModeButton->click();
    cardPage()->deleteModeButton->click();
    // Four clicks give four messages, so a refused deletion is not preceded by a question.
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[0].text, "该级别是系统默认方式，不能修改！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Notice);
    EXPECT_EQ(messages[1].text, "该级别是系统默认方式，不能删除！");
    EXPECT_EQ(messages[2].text, "“不优惠”为系统默认，不能修改！");
    EXPECT_EQ(messages[3].text, "“不优惠”为系统默认，不能删除！");
    EXPECT_TRUE(dialogsShown.isEmpty());
    // Both built-in levels are still there.
    EXPECT_EQ(OstrelDMForm->ADODS_czkdj.recordCount(), 2);
    EXPECT_TRUE(cardPage()->levelsGrid->isColumnHidden(0));
}

// The input-method name reaches exactly the text fields the shop types Chinese into: the member
// window's fourteen, both boxes of the level and mode windows, the due-date memo and the search
// boxes of the member list and the hierarchy; numbers-only and pick-list boxes keep none.
TEST_F(Members, InputMethodNameReachesTheListedFieldsOnly)
{
    ui::applyInputMethodName("ime-x");
    // A widget without this property gives an invalid QVariant, which reads as an empty text; that
    // is what the unlisted boxes are checked for.
    const auto ime = [](QWidget* w) { return w->property("inputMethodName").toString(); };
    const QList<QWidget*> listed{hyxxForm->cardEdit,     hyxxForm->nameEdit,   hyxxForm->passwordEdit, hyxxForm->confirmEdit,
                                 hyxxForm->discountEdit, hyxxForm->pointsEdit, hyxxForm->remarkEdit,   hyxxForm->occupationEdit,
                                 hyxxForm->mobileEdit,   hyxxForm->phoneEdit,  hyxxForm->emailEdit,    hyxxForm->idNumberEdit,
                                 hyxxForm->addressEdit,  hyxxForm->otherEdit,  czkdjForm->codeEdit,    czkdjForm->levelEdit,
                                 yhfsForm->codeEdit,     yhfsForm->nameEdit,   dqtxszForm->noteEdit,   listPage()->searchEdit,
                                 hierarchyPage()->cardEdit};
    for (QWidget* w : listed) EXPECT_EQ(ime(w), "ime-x") << w->accessibleName().toStdString();
    // introducerList has a search box too, but it belongs to a pick list and stays without the
    // name, unlike the search boxes of the pages.
    const QList<QWidget*> unlisted{hyxxForm->depositEdit,      hyxxForm->introducerEdit, hyxxForm->introducerList->searchEdit,
                                   czkdjForm->serviceRateEdit, czkdjForm->lowPointsEdit, yhfsForm->factorEdit,
                                   dqtxszForm->eventNameEdit,  jcxfForm->usesEdit};
    for (QWidget* w : unlisted) EXPECT_EQ(ime(w), "") << w->accessibleName().toStdString();
    // The name is set through a free function and not through the fixture, so it is emptied here
    // instead of being left for later tests.
    ui::applyInputMethodName(QString());
}

TEST_F(Members, LevelWindowKeepsARefusedRateOpenThenSavesAndTheListShowsIt)
{
    int attempts = 0;
    // The whole sequence runs within one opening of the window: a refused first click, a
    // correction and a second click.
    scripts["czkdjForm"] = [&](QDialog* d) {
        auto* f = static_cast<TczkdjForm*>(d);
        f->codeEdit->setText("09");
        f->levelEdit->setText("钻石卡");
        f->serviceRateEdit->setText("0.0");
        f->productRateEdit->setText("0.5");
        f->okButton->click();
        ++attempts;
        // QDialog starts with result 0, which is Rejected, so this value after a click on OK means
        // that the window did not accept.
        EXPECT_EQ(f->result(), QDialog::Rejected);
        // The focus shows which of the two rates was refused: 0.0 counts as zero, while the 0.5
        // beside it is valid.
        EXPECT_EQ(f->focusWidget(), f->serviceRateEdit);
        f->serviceRateEdit->setText("0.01");
        f->lowPointsEdit->setText("1000");
        f->highPointsEdit->setText("1999");
        f->okButton->click();
        return f->result();
    };
    cardPage()->addLevelButton->click();
    // One run of the script means that the refusal did not close and reopen the window.
    EXPECT_EQ(attempts, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "折扣率不能为空或零！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    // The test does not requery, so finding the new level shows that the page refreshed the data
    // set itself.
    ASSERT_TRUE(OstrelDMForm->ADODS_czkdj.locate("会员卡等级", "钻石卡"));
    EXPECT_DOUBLE_EQ(OstrelDMForm->ADODS_czkdj.toDouble("服务折扣"), 0.01);

    // 修改 shows the rates with two decimals; 删除 asks first.
    QString shown;
    // Replaces the first script; the row to modify is 钻石卡, still current from the locate above.
    scripts["czkdjForm"] = [&](QDialog* d) {
        shown = static_cast<TczkdjForm*>(d)->serviceRateEdit->text() + "|" + static_cast<TczkdjForm*>(d)->productRateEdit->text();
        return int(QDialog::Rejected);
    };
    cardPage()->modifyLevelButton->click();
    EXPECT_EQ(shown, "0.01|0.50");
    // The false answers the first deletion, which leaves 3 levels. The second click finds no
    // queued answer, is confirmed and brings the count down to 2.
    answers << false;
    cardPage()->deleteLevelButton->click();
    EXPECT_EQ(messages.last().text, "您确定删除本记录吗？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(OstrelDMForm->ADODS_czkdj.recordCount(), 3);
    cardPage()->deleteLevelButton->click();
    EXPECT_EQ(OstrelDMForm->ADODS_czkdj.recordCount(), 2);
}

TEST_F(Members, ModeWindowShowsTheFactorWithTwoDecimalsAndSwitchesBoxesByKind)
{
    ASSERT_FALSE(saveMode(mainDb(), {"3", "储值送", DepositBonus, "1.2", "", ""}, false));
    // The mode was written past the data set, which has to be read again before the row can be
    // located.
    OstrelDMForm->ADODS_yhfs.requery();
    ASSERT_TRUE(OstrelDMForm->ADODS_yhfs.locate("优惠名称", "储值送"));
    scripts["yhfsForm"] = [&](QDialog* d) {
        auto* f = static_cast<TyhfsForm*>(d);
        EXPECT_EQ(f->factorEdit->text(), "1.20");
        EXPECT_TRUE(f->codeEdit->isReadOnly());
        EXPECT_TRUE(f->factorPanel->isVisibleTo(f));
        EXPECT_FALSE(f->cashPanel->isVisibleTo(f));
        // OK without any change still rewrites the mode from its boxes, so the description carries
        // the factor as displayed, 1.20, and not the 1.2 that was saved.
        f->okButton->click();
        return f->result();
    };
    cardPage()->modifyModeButton->click();
    EXPECT_EQ(findMode(mainDb(), "储值送")->description, "实际款=所付存款*1.20");
    EXPECT_EQ(OstrelDMForm->ADODS_yhfs.text("优惠说明"), "实际款=所付存款*1.20");

    scripts["yhfsForm"] = [&](QDialog* d) {
        auto* f = static_cast<TyhfsForm*>(d);
        // The same window was just used for modifying. Opened for adding it must show the default
        // factor again and let the code be typed.
        EXPECT_EQ(f->factorEdit->text(), "1");
        EXPECT_FALSE(f->codeEdit->isReadOnly());
        f->codeEdit->setText("4");
        f->nameEdit->setText("返现");
        // Index 1 is the kind that pays back cash: the factor panel gives way to the panel with
        // the consumed amount and the cash.
        f->kindCombo->setCurrentIndex(1);
        EXPECT_FALSE(f->factorPanel->isVisibleTo(f));
        EXPECT_TRUE(f->cashPanel->isVisibleTo(f));
        f->consumedEdit->setText("500");
        // Zero cash is refused with the window left open and the focus on that box; the 20 typed
        // next is accepted.
        f->cashEdit->setText("0");
        f->okButton->click();
        EXPECT_EQ(f->focusWidget(), f->cashEdit);
        f->cashEdit->setText("20");
        f->okButton->click();
        return f->result();
    };
    cardPage()->addModeButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "数据不能为零！");
    EXPECT_EQ(findMode(mainDb(), "返现")->description, "累计消费500元，转换现金20元");
}

TEST_F(Members, AddModeStartsWithItsDefaultsAndSavesTheMember)
{
    // A second level gives the script something to switch to. It is saved before the window opens,
    // and the window's list offers it.
    ASSERT_FALSE(saveLevel(mainDb(), {"02", "银卡", "0.85", "0.9", "100", "999"}));
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        EXPECT_TRUE(f->isAdding());
        EXPECT_EQ(f->sexCombo->currentText(), "男");
        EXPECT_EQ(f->levelCombo->currentText(), "普通会员");
        // The level of the walk-in member is not offered for registered members.
        EXPECT_EQ(f->levelCombo->findText("无卡客户"), -1);
        EXPECT_EQ(f->modeCombo->currentText(), "不优惠");
        EXPECT_EQ(f->idKindCombo->currentText(), "身份证");
        // One year after the pinned day. The box holds this proposal but stays disabled while the
        // expiry check is off.
        EXPECT_EQ(f->expiryEdit->text(), "2025-05-01");
        EXPECT_FALSE(f->expiryEdit->isEnabled());
        EXPECT_FALSE(f->expiryCheck->isChecked());
        EXPECT_TRUE(f->autoUpgradeCheck->isChecked());
        EXPECT_TRUE(f->usableCheck->isChecked());
        EXPECT_EQ(f->birthEdit->text(), "");
        EXPECT_EQ(f->joinedEdit->text(), "2024-05-01");
        EXPECT_EQ(f->modeLabel->text(), "实际款=所付存款*1");
        EXPECT_EQ(f->discountEdit->text(), "1");
        EXPECT_EQ(f->pointsEdit->text(), "0");
        EXPECT_EQ(f->depositEdit->text(), "0");
        EXPECT_TRUE(f->cardEdit->isEnabled());
        EXPECT_TRUE(f->modeCombo->isEnabled());
        // This tab is shown when adding and hidden when modifying, as the test for modifying
        // checks.
        EXPECT_TRUE(f->pagesTab->isTabVisible(2));
        EXPECT_EQ(f->pagesTab->currentIndex(), 0);
        EXPECT_FALSE(f->introducerList->isVisible());
        EXPECT_EQ(f->photoLabel->text(), "（会员照片）");
        // Choosing another level replaces the points box with its lower bound.
        f->levelCombo->setCurrentIndex(f->levelCombo->findText("银卡"));
        // setCurrentIndex does not raise QComboBox's activated signal, which stands for a choice
        // by the user, so the handler is called directly.
        f->levelChanged();
        // 银卡 covers 100 to 999 points, so its lower bound replaces the 0. The discount box takes
        // the first of the two rates, 0.85 and not 0.9.
        EXPECT_EQ(f->pointsEdit->text(), "100");
        EXPECT_EQ(f->discountEdit->text(), "0.85");
        f->okButton->click();
        EXPECT_EQ(lastMessage(), "会员卡号不能为空！");
        EXPECT_EQ(f->focusWidget(), f->cardEdit);
        // The blanks round the number are dropped on saving; the member is found as V001.
        f->cardEdit->setText(" V001 ");
        test::typeText(f->nameEdit, "赵六");
        f->passwordEdit->setText("1");
        f->okButton->click();
        EXPECT_EQ(lastMessage(), "两次输入的会员密码不相同，请重新输入！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Notice);
        f->confirmEdit->setText("1");
        f->depositEdit->setText("88");
        f->okButton->click();
        return f->result();
    };
    listPage()->addMemberButton->click();
    // The two refusals, blank card and differing passwords; the final save reports nothing.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(memberValue("V001", "会员姓名").toString(), "赵六");
    EXPECT_EQ(memberValue("V001", "会员卡等级").toString(), "银卡");
    EXPECT_EQ(memberValue("V001", "会员积分").toInt(), 100);
    EXPECT_DOUBLE_EQ(memberValue("V001", "卡内余额").toDouble(), 88);
    EXPECT_EQ(memberValue("V001", "单位职业").toString(), "未填");
    EXPECT_TRUE(OstrelDMForm->ADODS_hyxx.locate("会员卡号", "V001"));
    // The work list of count items is open just while the window is in use.
    EXPECT_FALSE(OstrelDMForm->ADODS_tmpjccz.isOpen());
}

TEST_F(Members, ModifyModeRefusesTheWalkInMemberAndAMemberWhoseModeIsGone)
{
    selectMember("0000");
    listPage()->modifyMemberButton->click();
    EXPECT_EQ(lastMessage(), "0000会员为默认会员，不能修改！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Notice);
    // The walk-in member is refused before any window opens.
    EXPECT_TRUE(dialogsShown.isEmpty());

    ASSERT_FALSE(saveMode(mainDb(), {"6", "旧方式", DepositBonus, "1", "", ""}, false));
    // The member is registered while its mode exists and the mode is deleted afterwards, which
    // leaves the member with a mode name that the drop-down does not know.
    addMember("W001", "孙七", {}, "旧方式");
    deleteMode(mainDb(), "6");
    selectMember("W001");
    bool stayedOpen = false;
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        EXPECT_FALSE(f->isAdding());
        // The stored name matches no entry, so nothing is selected. The drop-down is also disabled
        // when modifying, so the save ends in the refusal checked below.
        EXPECT_EQ(f->modeCombo->currentIndex(), -1);
        EXPECT_FALSE(f->modeCombo->isEnabled());
        EXPECT_FALSE(f->cardEdit->isEnabled());
        EXPECT_FALSE(f->pagesTab->isTabVisible(2));
        EXPECT_EQ(f->occupationEdit->text(), "");  // stored as 未填
        f->okButton->click();
        // Read inside the script, right after the click, because this shows whether OK accepted
        // the window.
        stayedOpen = f->result() == QDialog::Rejected;
        return f->result();
    };
    listPage()->modifyMemberButton->click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(lastMessage(), "优惠方式不能为空！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Error);
}

TEST_F(Members, ModifyModeFillsTheFieldsAndADoubleClickOpensIt)
{
    MemberEntry e;
    e.card = "X001";
    e.name = "周八";
    e.level = "普通会员";
    e.mode = "不优惠";
    e.points = "42";
    // A real date, since 1988 is a leap year; it must come back unchanged in the box.
    e.birth = "1988-02-29";
    e.occupation = "司机";
    e.hasExpiry = true;
    e.expiry = "2026-01-01";
    e.joined = "2023-03-03";
    ASSERT_FALSE(qv::addMember(mainDb(), e));
    selectMember("X001");
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        EXPECT_EQ(f->nameEdit->text(), "周八");
        EXPECT_EQ(f->pointsEdit->text(), "42");
        EXPECT_EQ(f->birthEdit->text(), "1988-02-29");
        EXPECT_EQ(f->occupationEdit->text(), "司机");
        EXPECT_TRUE(f->expiryCheck->isChecked());
        EXPECT_TRUE(f->expiryEdit->isEnabled());
        EXPECT_EQ(f->expiryEdit->text(), "2026-01-01");
        EXPECT_EQ(f->joinedEdit->text(), "2023-03-03");
        EXPECT_EQ(f->modeLabel->text(), "实际款=所付存款*1");
        // The box stays empty for a stored password as well; saving with both boxes empty keeps
        // the old one.
        EXPECT_EQ(f->passwordEdit->text(), "");
        // There is no month 13, so the save is refused and the window stays open for the
        // correction.
        f->birthEdit->setText("1988-13-01");
        f->okButton->click();
        EXPECT_EQ(lastMessage(), "出生日期不是正确的日期！");
        f->birthEdit->setText("1988-03-01");
        f->okButton->click();
        return f->result();
    };
    // Emits the grid's signal with the current record number, as a double click on that row would.
    Q_EMIT listPage()->membersGrid->rowDoubleClicked(OstrelDMForm->ADODS_hyxx.recNo());
    EXPECT_TRUE(dialogsShown.contains("hyxxForm"));
    EXPECT_TRUE(memberValue("X001", "出生日期").toString().startsWith("1988-03-01"));
    // The new birth date also reaches the birthday reminder, as month and day: 1988-03-01 gives
    // 0301.
    EXPECT_EQ(mainDb().scalar("select [提醒格式] from [事件提醒] where [会员卡号]='X001'").toString(), "0301");
}

TEST_F(Members, SearchMatchesTypedTextLiterally)
{
    addMember("Q001", "O'Neil");
    addMember("Q002", "100%满意");
    addMember("Q003", "a*b");
    addMember("Q004", "普通人");
    OstrelDMForm->ADODS_hyxx.requery();
    // Collects the card numbers by walking the data set to its end, so afterwards no member is the
    // current row.
    auto shown = [] {
        QStringList cards;
        qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
        for (ds.first(); !ds.eof(); ds.next()) cards << ds.text("会员卡号");
        return cards;
    };
    // Percent sign, star and bracket stand for themselves: % finds just the name that contains it
    // and [ finds nothing. The quote is typed with blanks round it, which are dropped. Q00 matches
    // card numbers, the others names, and an empty box brings back everyone including 0000.
    const QPair<QString, QStringList> cases[] = {
        {" ' ", {"Q001"}}, {"%", {"Q002"}}, {"*", {"Q003"}}, {"Q00", {"Q001", "Q002", "Q003", "Q004"}}, {"[", {}}, {"", {"0000", "Q001", "Q002", "Q003", "Q004"}},
    };
    for (const auto& c : cases) {
        listPage()->searchEdit->setText(c.first);
        listPage()->searchButton->click();
        EXPECT_EQ(shown(), c.second) << c.first.toStdString();
    }
}

TEST_F(Members, DeletingAsksFirstAndLeavesHangBills)
{
    addMember("Z001", "吴九");
    mainDb().exec("insert into [挂帐单] ([挂帐单号],[会员卡号]) values('20240501001','Z001')");
    selectMember("0000");
    listPage()->deleteMemberButton->click();
    EXPECT_EQ(lastMessage(), "0000会员为默认会员，不能删除！");
    EXPECT_EQ(messages.last().icon, MessageIcon::Notice);
    EXPECT_EQ(messages.size(), 1);  // refused before the confirmation
    EXPECT_EQ(memberValue("0000", "会员卡等级").toString(), "无卡客户");
    selectMember("Z001");
    // The first click is answered with no and the member stays. The second click has no queued
    // answer, so it is confirmed and deletes.
    answers << false;
    listPage()->deleteMemberButton->click();
    EXPECT_EQ(lastMessage(), "该会员的充值记录、消费记录等所有信息会被删除，是否要删除当前会员？");
    EXPECT_EQ(messages.last().title, "删除");
    EXPECT_EQ(memberValue("Z001", "会员姓名").toString(), "吴九");
    listPage()->deleteMemberButton->click();
    // An invalid value means that the row itself is gone, not that the name is empty.
    EXPECT_FALSE(memberValue("Z001", "会员姓名").isValid());
    EXPECT_FALSE(OstrelDMForm->ADODS_hyxx.locate("会员卡号", "Z001"));
    EXPECT_EQ(mainDb().scalar("select count(*) from [挂帐单] where [会员卡号]='Z001'").toInt(), 1);
    // Registration had written a birthday reminder for this member; it goes with the member, while
    // the hang bill stays.
    EXPECT_EQ(mainDb().scalar("select count(*) from [事件提醒] where [会员卡号]='Z001'").toInt(), 0);
}

TEST_F(Members, CardServiceButtonsAndMenuAreThere)
{
    EXPECT_EQ(listPage()->rechargeButton->text(), "会员续费");
    EXPECT_EQ(listPage()->countRechargeButton->text(), "计次卡续费");
    EXPECT_EQ(listPage()->otherActionsButton->text(), "其它操作");
    QStringList entries;
    for (QAction* a : listPage()->PopupMenu1->actions()) entries << a->text();
    // The lists are compared with their order, so moving a menu entry fails here too.
    EXPECT_EQ(entries, (QStringList{"会员卡挂失", "取消挂失", "会员换卡", "会员卡转帐", "查看会员卡信息"}));
}

TEST_F(Members, CountItemsEnteredAtRegistrationAreApplied)
{
    // The only service in the database, so OK in the service list takes it without a row being
    // chosen first.
    mainDb().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[所属类别]) values('S01','洗车',20,'服务类')");
    // Counts the items added so far: the first is entered with 10 uses for 200, the second with 5
    // for 90.
    int round = 0;
    scripts["jcxfForm"] = [&](QDialog* d) {
        auto* f = static_cast<TjcxfForm*>(d);
        // One window serves adding and modifying. When modifying, the service cannot be exchanged,
        // and the uses typed before are shown again.
        if (f->isModifying()) {
            EXPECT_FALSE(f->findServiceButton->isVisibleTo(f));
            EXPECT_EQ(f->usesEdit->text(), "10");
            f->usesEdit->setText("12");
            f->okButton->click();
            return f->result();
        }
        // OK with no service chosen is refused and leaves the window open, so the script can go on
        // to pick one.
        f->okButton->click();
        EXPECT_EQ(lastMessage(), "服务项目不能为空！");
        f->findServiceButton->click();
        EXPECT_TRUE(f->serviceList->isVisible());
        f->serviceList->okButton->click();
        EXPECT_EQ(f->serviceCodeEdit->text(), "S01");
        EXPECT_EQ(f->serviceNameEdit->text(), "洗车");
        f->usesEdit->setText(round == 0 ? "10" : "5");
        f->paidEdit->setText(round == 0 ? "200" : "90");
        ++round;
        f->okButton->click();
        return f->result();
    };
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        f->addCountButton->click();
        f->modifyCountButton->click();  // the current row is the one just added
        f->addCountButton->click();
        // Two additions and one change leave two rows, both for S01: the change replaced 10 by 12
        // and added nothing.
        EXPECT_EQ(OstrelDMForm->ADODS_tmpjccz.recordCount(), 2);
        f->cardEdit->setText("C001");
        f->nameEdit->setText("郑十");
        f->okButton->click();
        return f->result();
    };
    listPage()->addMemberButton->click();
    // 12 and 5 uses make 17, held by the member and by the single item into which both rows are
    // joined.
    EXPECT_EQ(memberValue("C001", "剩余次数").toInt(), 17);
    EXPECT_EQ(mainDb().scalar("select [可用次数] from [会员计次充值] where [会员卡号]='C001'").toInt(), 17);
    // The amount of the first purchase stays; the 90 of the second shows up in the recharge log
    // only.
    EXPECT_DOUBLE_EQ(mainDb().scalar("select [交费金额] from [会员计次充值] where [会员卡号]='C001'").toDouble(), 200);
    // One log row per purchase; the opening deposit is 0 and adds none.
    EXPECT_EQ(mainDb().scalar("select count(*) from [会员充值] where [会员卡号]='C001'").toInt(), 2);

    // The next registration starts with an empty work table.
    scripts["hyxxForm"] = [&](QDialog*) {
        EXPECT_EQ(OstrelDMForm->ADODS_tmpjccz.recordCount(), 0);
        return int(QDialog::Rejected);
    };
    listPage()->addMemberButton->click();
    EXPECT_EQ(mainDb().scalar("select count(*) from [临时计次充值]").toInt(), 0);
}

TEST_F(Members, IntroducerListFiltersLiterallyAndFillsTheBox)
{
    addMember("J001", "钱'一");
    addMember("J002", "孙二");
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        f->findIntroducerButton->click();
        EXPECT_TRUE(f->introducerList->isVisible());
        EXPECT_TRUE(f->introducerList->searchEdit->text().isEmpty());
        EXPECT_EQ(OstrelDMForm->ADODS_jsrxx.recordCount(), 2);  // the walk-in member is never listed
        // A lone quote must be taken as text: it matches the name of J001 and leaves one row,
        // which OK then takes.
        test::typeText(f->introducerList->searchEdit, "'");
        EXPECT_EQ(OstrelDMForm->ADODS_jsrxx.recordCount(), 1);
        f->introducerList->okButton->click();
        EXPECT_EQ(f->introducerEdit->text(), "J001");
        EXPECT_FALSE(f->introducerList->isVisible());
        f->clearIntroducerButton->click();
        EXPECT_EQ(f->introducerEdit->text(), "");
        f->cancelButton->click();
        return f->result();
    };
    listPage()->addMemberButton->click();
    // The window's cancel closes the introducer data set along with it.
    EXPECT_FALSE(OstrelDMForm->ADODS_jsrxx.isOpen());
}

TEST_F(Members, DueDatesTabNeedsACardAndRefreshesAfterSaving)
{
    mainDb().exec("insert into [事件名称] ([事件名称]) values('续卡')");
    mainDb().exec("insert into [事件名称] ([事件名称]) values('年检')");
    addMember("R001", "冯一");
    // First script for the due-date window: it checks the empty start, provokes one refusal and
    // then saves 年检 for 2024-06-01.
    scripts["dqtxszForm"] = [&](QDialog* d) {
        auto* f = static_cast<TdqtxszForm*>(d);
        EXPECT_EQ(f->eventCombo->currentIndex(), -1);
        EXPECT_EQ(f->eventCombo->count(), 2);
        EXPECT_EQ(f->dueEdit->text(), "2024-05-01");
        EXPECT_FALSE(f->eventsPanel->isVisibleTo(f));
        EXPECT_EQ(f->CardNo, "R001");
        f->saveButton->click();
        EXPECT_EQ(lastMessage(), "事件名称不能为空！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Error);
        // The save without an event name was refused: the window is not accepted, the focus is on
        // the event box and, as counted next, nothing is written.
        EXPECT_EQ(f->result(), QDialog::Rejected);
        EXPECT_EQ(f->focusWidget(), f->eventCombo);
        EXPECT_EQ(mainDb().scalar("select count(*) from [到期提醒]").toInt(), 0);
        f->eventCombo->setCurrentIndex(1);
        f->dueEdit->setText("2024-06-01");
        f->noteEdit->setPlainText("带上旧卡");
        f->saveButton->click();
        return f->result();
    };
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        // This script runs twice. The first opening is for adding, where a reminder cannot be
        // entered without a card number; the second is for R001.
        if (f->isAdding()) {
            f->addDueButton->click();
            EXPECT_EQ(lastMessage(), "会员卡号不能为空！");
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(OstrelDMForm->ADOQ_hydqtx.recordCount(), 0);
        f->addDueButton->click();
        // The list goes from 0 to 1 while the member window is still open, so it is read again
        // after the save.
        EXPECT_EQ(OstrelDMForm->ADOQ_hydqtx.recordCount(), 1);
        EXPECT_TRUE(f->dueGrid->isColumnHidden(0));
        // Replaces the due-date script from inside the member window's script. The first one has
        // finished by then, and the next click opens the same window for modifying.
        scripts["dqtxszForm"] = [&](QDialog* d2) {
            auto* g = static_cast<TdqtxszForm*>(d2);
            EXPECT_FALSE(g->AddFlag);
            EXPECT_EQ(g->eventCombo->currentText(), "年检");
            EXPECT_EQ(g->dueEdit->text(), "2024-06-01");
            EXPECT_EQ(g->noteEdit->toPlainText(), "带上旧卡");
            g->dueEdit->setText("2024-06-05");
            g->saveButton->click();
            return g->result();
        };
        f->modifyDueButton->click();
        EXPECT_EQ(OstrelDMForm->ADOQ_hydqtx.date("到期时间"), QDate(2024, 6, 5));
        // The yes answers the question that the delete button asks.
        answers << true;
        f->deleteDueButton->click();
        EXPECT_EQ(OstrelDMForm->ADOQ_hydqtx.recordCount(), 0);
        return int(QDialog::Rejected);
    };
    listPage()->addMemberButton->click();
    // The adding round saved nothing, so R001 is made current here for the second round.
    selectMember("R001");
    listPage()->modifyMemberButton->click();
    EXPECT_EQ(mainDb().scalar("select count(*) from [到期提醒]").toInt(), 0);
}

TEST_F(Members, EventNameEditorStoresNamesAndChoosesOne)
{
    mainDb().exec("insert into [事件名称] ([事件名称]) values('续卡')");
    // The window is prepared but not opened, so no script is needed. isVisibleTo then tells
    // whether a panel would be visible if its window were shown.
    dqtxszForm->prepareAdd("R002", DueDateCaller::MemberWindow);
    EXPECT_EQ(dqtxszForm->eventCombo->count(), 1);
    dqtxszForm->setContentButton->click();
    EXPECT_TRUE(dqtxszForm->eventsPanel->isVisibleTo(dqtxszForm));
    EXPECT_TRUE(dqtxszForm->eventsGrid->isColumnHidden(0));
    dqtxszForm->appendButton->click();
    dqtxszForm->eventNameEdit->setText("生日卡");
    dqtxszForm->appendButton->click();  // leaving the new row stores it
    dqtxszForm->deleteButton->click();  // drops the row not yet stored
    // 续卡 from the start and the new 生日卡; the second appended row was dropped before it was stored.
    EXPECT_EQ(mainDb().scalar("select count(*) from [事件名称]").toInt(), 2);
    ASSERT_TRUE(OstrelDMForm->ADODS_sjmc.locate("事件名称", "续卡"));
    dqtxszForm->editButton->click();
    dqtxszForm->eventNameEdit->setText("续卡提醒");
    // Choosing also stores the edit still in progress, as the count of the new name shows.
    dqtxszForm->chooseButton->click();
    EXPECT_EQ(mainDb().scalar("select count(*) from [事件名称] where [事件名称]='续卡提醒'").toInt(), 1);
    // The window's list is the one filled when it opened: the renamed entry is not in it.
    EXPECT_EQ(dqtxszForm->eventCombo->currentIndex(), -1);
    EXPECT_FALSE(dqtxszForm->eventsPanel->isVisibleTo(dqtxszForm));
    // Preparing again reads the names anew, so the list now holds 续卡提醒 and 生日卡.
    dqtxszForm->prepareAdd("R002", DueDateCaller::MemberWindow);
    EXPECT_EQ(dqtxszForm->eventCombo->count(), 2);
    EXPECT_GE(dqtxszForm->eventCombo->findText("生日卡"), 0);
    dqtxszForm->setContentButton->click();
    ASSERT_TRUE(OstrelDMForm->ADODS_sjmc.locate("事件名称", "生日卡"));
    dqtxszForm->chooseButton->click();
    EXPECT_EQ(dqtxszForm->eventCombo->currentText(), "生日卡");
    // 删除 of a stored name deletes it at once, without a question; 关闭 hides the editor.
    dqtxszForm->setContentButton->click();
    ASSERT_TRUE(OstrelDMForm->ADODS_sjmc.locate("事件名称", "生日卡"));
    dqtxszForm->deleteButton->click();
    EXPECT_EQ(mainDb().scalar("select count(*) from [事件名称] where [事件名称]='生日卡'").toInt(), 0);
    EXPECT_EQ(mainDb().scalar("select count(*) from [事件名称]").toInt(), 1);
    EXPECT_TRUE(messages.isEmpty());
    dqtxszForm->closeButton->click();
    EXPECT_FALSE(dqtxszForm->eventsPanel->isVisibleTo(dqtxszForm));
    EXPECT_EQ(dqtxszForm->eventCombo->currentText(), "生日卡");  // the list filled at opening is kept
}

TEST_F(Members, PhotoBrowseEnlargeAndClear)
{
    const QString path = data->dir() + "/photo.png";
    // An uneven size, so that the size check at the end would notice swapped sides or a fixed
    // window size.
    QImage img(240, 180, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(path));
    QSize enlarged;
    // Stands in for the user in the file dialog. It is used twice, by the first double click and
    // by the browse action after the clearing.
    scripts["photoFileDialog"] = [&](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(path);
        return int(QDialog::Accepted);
    };
    scripts["photoForm"] = [&](QDialog* d) {
        enlarged = d->size();
        return int(QDialog::Rejected);
    };
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        f->enlargePhotoAction->trigger();
        EXPECT_EQ(lastMessage(), "会员照片不存在！");
        EXPECT_EQ(messages.last().icon, MessageIcon::Notice);
        f->photoDoubleClicked();  // no photo yet: 浏览
        // Compared as QFileInfo, that is as files, because the dialog may spell the same path
        // differently.
        EXPECT_EQ(QFileInfo(f->photoPath()), QFileInfo(path));
        EXPECT_FALSE(f->photoLabel->pixmap().isNull());
        f->photoDoubleClicked();  // a photo: 放大
        f->clearPhotoAction->trigger();
        EXPECT_TRUE(f->photoPath().isEmpty());
        // The photo was cleared just before, so it is chosen again in order to have a path to
        // save.
        f->browsePhotoAction->trigger();
        f->cardEdit->setText("P001");
        f->nameEdit->setText("陈二");
        f->okButton->click();
        return f->result();
    };
    listPage()->addMemberButton->click();
    EXPECT_EQ(enlarged, QSize(240, 180));
    EXPECT_EQ(QFileInfo(memberValue("P001", "会员照片").toString()), QFileInfo(path));
}

TEST_F(Members, HierarchyTreeFindAndClick)
{
    addMember("H001", "甲");
    addMember("H002", "乙", "H001");
    addMember("H003", "丙", "H009");  // its introducer sorts after it
    addMember("H009", "庚");
    // Set directly in the table to give the points and spending labels values other than zero.
    mainDb().exec("update [会员信息] set [会员积分]=35,[累计消费]=120.5 where [会员卡号]='H001'");
    mainForm->showPage(2);
    hierarchyPage()->activate();
    QTreeView* tree = hierarchyPage()->membersTree;
    QAbstractItemModel* model = tree->model();
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(root.data().toString(), "所有会员");
    EXPECT_TRUE(tree->isExpanded(root));
    // Every node, from the top, in the order the tree shows them.
    const auto allNodes = [&] {
        QStringList all;
        const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& i) {
            all << i.data().toString();
            while (model->canFetchMore(i)) model->fetchMore(i);  // as the view reads a node opened
            for (int r = 0; r < model->rowCount(i); ++r) walk(model->index(r, 0, i));
        };
        walk(root);
        return all;
    };
    // H003 is not in the tree because its introducer H009 has the higher card number, and the
    // walk-in member 0000 is not there either. Both are still counted in the grid for all members.
    EXPECT_EQ(allNodes(), (QStringList{"所有会员", "H001:甲", "H002:乙", "H009:庚"}));
    EXPECT_FALSE(tree->isExpanded(model->index(0, 0, root)));  // only the root is opened

    // The blanks round the number are ignored by the search.
    hierarchyPage()->cardEdit->setText(" H002 ");
    Q_EMIT hierarchyPage()->cardEdit->returnPressed();
    ASSERT_TRUE(tree->currentIndex().isValid());
    EXPECT_EQ(tree->currentIndex().data().toString(), "H002:乙");
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));  // its introducer opened to show it
    // H003 exists but has no node, so the search leaves the current node where it was.
    hierarchyPage()->cardEdit->setText("H003");
    Q_EMIT hierarchyPage()->cardEdit->returnPressed();
    EXPECT_EQ(tree->currentIndex().data().toString(), "H002:乙");
    hierarchyPage()->cardEdit->setText("  ");  // a blank box does nothing either
    Q_EMIT hierarchyPage()->cardEdit->returnPressed();
    EXPECT_EQ(tree->currentIndex().data().toString(), "H002:乙");

    hierarchyPage()->memberPressed(model->index(0, 0, root));
    EXPECT_EQ(hierarchyPage()->cardLabel->text(), "H001");
    EXPECT_EQ(hierarchyPage()->nameLabel->text(), "甲");
    EXPECT_EQ(hierarchyPage()->joinedLabel->text(), "2024-05-01");
    EXPECT_EQ(hierarchyPage()->levelLabel->text(), "普通会员");
    EXPECT_EQ(hierarchyPage()->pointsLabel->text(), "35分");
    EXPECT_EQ(hierarchyPage()->spentLabel->text(), "120.5元");
    EXPECT_EQ(hierarchyPage()->gridTitleLabel->text(), "甲的下级会员");
    // H002 is the one member whose introducer is H001.
    EXPECT_EQ(OstrelDMForm->ADODS_hydjxx.recordCount(), 1);
    EXPECT_EQ(OstrelDMForm->ADODS_hydjxx.text("会员卡号"), "H002");

    hierarchyPage()->memberPressed(root);
    EXPECT_EQ(hierarchyPage()->cardLabel->text(), "");
    EXPECT_EQ(hierarchyPage()->gridTitleLabel->text(), "所有会员");
    // The four members added above and the walk-in member; pressing the root also empties the card
    // label.
    EXPECT_EQ(OstrelDMForm->ADODS_hydjxx.recordCount(), 5);
    EXPECT_TRUE(hierarchyPage()->introducedGrid->isColumnHidden(OstrelDMForm->ADODS_hydjxx.columnIndex("介绍人")));
}

TEST_F(Members, HierarchyShownAgainStartsClosedAndFollowsNewMembers)
{
    addMember("H001", "甲");
    addMember("H002", "乙", "H001");
    mainForm->showPage(2);
    HierarchyPage* page = hierarchyPage();
    page->activate();
    QTreeView* tree = page->membersTree;
    const QModelIndex root = tree->model()->index(0, 0);
    page->cardEdit->setText("H002");
    Q_EMIT page->cardEdit->returnPressed();
    // Searching H002 has opened its introducer's node, which gives the next activate something to
    // close.
    ASSERT_TRUE(tree->isExpanded(tree->model()->index(0, 0, root)));
    page->memberPressed(tree->currentIndex());
    // No member has changed since the first call, yet search text, current node, opened nodes and
    // grid must go back to their first state.
    page->activate();  // nothing written meanwhile
    EXPECT_TRUE(page->cardEdit->text().isEmpty());
    EXPECT_FALSE(tree->currentIndex().isValid());
    EXPECT_TRUE(tree->isExpanded(root));
    EXPECT_FALSE(tree->isExpanded(tree->model()->index(0, 0, root)));
    EXPECT_EQ(page->gridTitleLabel->text(), "所有会员");
    // H001, H002 and the walk-in member 0000.
    EXPECT_EQ(OstrelDMForm->ADODS_hydjxx.recordCount(), 3);
    // A node opened by hand, or the root closed: shown again as it was first shown.
    for (const bool rootClosed : {false, true}) {
        if (rootClosed) tree->collapse(root);
        else tree->expand(tree->model()->index(0, 0, root));
        page->activate();
        EXPECT_TRUE(tree->isExpanded(root)) << rootClosed;
        EXPECT_FALSE(tree->isExpanded(tree->model()->index(0, 0, root))) << rootClosed;
    }

    addMember("H003", "丙", "H001");
    page->activate();
    // The root is fetched from the model again and not taken from the index above, since a
    // QModelIndex should not be kept across a change of its model.
    const QModelIndex first = tree->model()->index(0, 0, tree->model()->index(0, 0));
    while (tree->model()->canFetchMore(first)) tree->model()->fetchMore(first);  // as the view does when it is opened
    ASSERT_EQ(tree->model()->rowCount(first), 2);
    EXPECT_EQ(tree->model()->index(1, 0, first).data().toString(), "H003:丙");
    // The new member H003 raises the number of rows in the grid from 3 to 4.
    EXPECT_EQ(OstrelDMForm->ADODS_hydjxx.recordCount(), 4);
}

TEST_F(Members, HierarchyOfOneHundredThousandMembersBuildsQuickly)
{
    {
        // One transaction spares a commit for every single insert. The block ends it before the
        // clock starts.
        Transaction tx(mainDb());
        for (int i = 0; i < 100000; ++i) {
            // Six digits with leading zeros, so that text order and number order agree.
            const QString card = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            // The first 50 members are at the top; the others are introduced by the member with
            // half their number, as 000101 by 000050. An introducer thus sorts before its members
            // and every one of them gets a node.
            const QString intro = i < 50 ? QString() : QStringLiteral("%1").arg(i / 2, 6, 10, QLatin1Char('0'));
            mainDb().exec("insert into [会员信息] ([会员卡号],[会员姓名],[介绍人]) values(:a,:b,:c)", {{"a", card}, {"b", "会员"}, {"c", intro}});
        }
        tx.commit();
    }
    QElapsedTimer timer;
    timer.start();
    hierarchyPage()->activate();
    // Stops the time right after activate, so child rows that the walk below fetches are not part
    // of the measurement.
    const qint64 ms = timer.elapsed();
    QAbstractItemModel* model = hierarchyPage()->membersTree->model();
    int nodes = 0;
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& i) {
        ++nodes;
        while (model->canFetchMore(i)) model->fetchMore(i);
        for (int r = 0; r < model->rowCount(i); ++r) walk(model->index(r, 0, i));
    };
    walk(model->index(0, 0));
    // The 100000 members and the root; the walk-in member has no node.
    EXPECT_EQ(nodes, 100001);
    EXPECT_LT(ms, 5000) << "building took " << ms << " ms";
}

// Offscreen pictures of the member window and the hierarchy page, written where QV_SHOTS points.
TEST_F(Members, ScreenshotsOfTheMemberWindowAndTheHierarchyPage)
{
    addMember("S001", "林小明");
    addMember("S002", "王芳", "S001");
    addMember("S003", "张伟", "S001");
    addMember("S004", "李娜", "S002");
    // Without the variable the pictures go to the test's own data folder.
    const QString dir = qEnvironmentVariable("QV_SHOTS", data->dir());
    QDir().mkpath(dir);
    selectMember("S002");
    scripts["hyxxForm"] = [&](QDialog* d) {
        // The script has to show the window and settle its size itself before it can take a
        // picture.
        d->show();
        d->adjustSize();
        const QPixmap shot = d->grab();
        EXPECT_GT(shot.width(), 600);
        EXPECT_TRUE(shot.save(dir + "/member_window.png"));
        return int(QDialog::Rejected);
    };
    listPage()->modifyMemberButton->click();
    mainForm->resize(1200, 700);
    mainForm->show();
    mainForm->switchMode(2);
    mainForm->pageButtonClicked(1);
    hierarchyPage()->membersTree->expandAll();
    // Presses the first member below the root, so that the picture has the details and the grid
    // filled.
    hierarchyPage()->memberPressed(hierarchyPage()->membersTree->model()->index(0, 0, hierarchyPage()->membersTree->model()->index(0, 0)));
    const QPixmap page = mainForm->grab();
    EXPECT_TRUE(page.save(dir + "/hierarchy_page.png"));
    mainForm->showPage(1);
    EXPECT_TRUE(mainForm->grab().save(dir + "/member_list_page.png"));
    mainForm->showPage(4);
    EXPECT_TRUE(mainForm->grab().save(dir + "/card_settings_page.png"));
}

namespace {
// Every column of a member's row as "column=value", for comparing a row before and after.
QStringList memberRow(const QString& card)
{
    QStringList cols;
    QVector<QVector<QVariant>> rows;
    mainDb().query("select * from [会员信息] where [会员卡号]=:c", {{"c", card}}, &cols, &rows);
    QStringList out;
    if (rows.isEmpty()) return out;
    for (int i = 0; i < cols.size(); ++i)
        out << cols[i] + "=" + (rows[0][i].isNull() ? QStringLiteral("<null>") : rows[0][i].toString());
    return out;
}
} // namespace

// Opening a member and pressing 确定 without touching anything writes the row back as it was:
// "未填" stays "未填" although the box shows it empty, blank dates stay blank, the password stays.
TEST_F(Members, ModifyWithoutChangesStoresTheRowAsItWas)
{
    ASSERT_FALSE(saveLevel(mainDb(), {"02", "银卡", "0.85", "0.9", "100", "999"}));
    addMember("T000", "介绍人");
    // One member with nearly every field filled and one with hardly any, so that both values and
    // blanks have to survive the way through the boxes.
    MemberEntry full;
    full.card = "T001";
    full.name = "钱多多";
    full.level = "银卡";
    full.password = full.confirm = "123";
    full.mode = "不优惠";
    full.points = "150";
    full.discount = "0.85";
    full.deposit = "66";
    full.hasExpiry = true;
    full.expiry = "2025-12-31";
    full.autoUpgrade = false;
    full.usable = false;
    full.remark = "老客户";
    full.sex = "女";
    full.birth = "1992-07-15";
    // Left empty on purpose: it is stored as 未填, shown as empty and must be stored as 未填 again.
    full.occupation = "";
    full.mobile = "139";
    full.phone = "010-1";
    full.email = "a@b.c";
    full.idKind = "学生证";
    full.idNumber = "X1";
    full.address = "北京";
    full.other = "其它";
    full.joined = "2023-01-02";
    full.introducer = "T000";
    // The file does not exist; the path must be kept nonetheless.
    full.photo = data->dir() + "/gone.png";
    MemberEntry bare;
    bare.card = "T002";
    bare.name = "孙少";
    bare.level = "普通会员";
    bare.mode = "不优惠";
    bare.sex = "男";
    bare.idKind = "身份证";
    bare.occupation = "工人";
    for (const MemberEntry& e : {full, bare}) {
        SCOPED_TRACE(e.card.toStdString());
        ASSERT_FALSE(qv::addMember(mainDb(), e));
        // Taken after registration, because addMember has filled in defaults by then and the
        // stored row is what must not change.
        const QStringList before = memberRow(e.card);
        ASSERT_FALSE(before.isEmpty());
        selectMember(e.card);
        bool accepted = false;
        scripts["hyxxForm"] = [&](QDialog* d) {
            auto* f = static_cast<ThyxxForm*>(d);
            if (e.occupation.isEmpty()) {
                EXPECT_EQ(f->occupationEdit->text(), "");
            }
            f->okButton->click();
            accepted = f->result() == QDialog::Accepted;
            return f->result();
        };
        listPage()->modifyMemberButton->click();
        EXPECT_TRUE(accepted) << lastMessage().toStdString();
        EXPECT_EQ(memberRow(e.card), before);
    }
    EXPECT_EQ(memberValue("T001", "单位职业").toString(), "未填");
    // Neither of the two saves brought up a message.
    EXPECT_TRUE(messages.isEmpty());
}

// A stored photo path whose file is gone: the frame stays empty, the path is kept, and 放大 (menu
// or double-click) says the photo does not exist instead of opening the file dialog.
TEST_F(Members, PhotoWhoseFileIsGoneLeavesTheFrameEmptyAndEnlargeRefuses)
{
    const QString path = data->dir() + "/removed.png";
    MemberEntry e;
    e.card = "G001";
    e.name = "何一";
    e.level = "普通会员";
    e.mode = "不优惠";
    e.photo = path;
    ASSERT_FALSE(qv::addMember(mainDb(), e));
    selectMember("G001");
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        EXPECT_TRUE(f->photoLabel->pixmap().isNull());
        EXPECT_EQ(f->photoLabel->text(), "（会员照片）");
        EXPECT_EQ(f->photoPath(), path);
        // With a path set, the double click means enlarging and not browsing. So this and the next
        // call lead to the same message, one each.
        f->enlargePhotoAction->trigger();
        f->photoDoubleClicked();
        return int(QDialog::Rejected);
    };
    listPage()->modifyMemberButton->click();
    ASSERT_EQ(messages.size(), 2);
    for (const auto& m : messages) {
        EXPECT_EQ(m.text, "会员照片不存在！");
        EXPECT_EQ(m.icon, MessageIcon::Notice);
        EXPECT_EQ(m.title, "提示信息");
    }
    EXPECT_FALSE(dialogsShown.contains("photoFileDialog"));
    EXPECT_FALSE(dialogsShown.contains("photoForm"));
}

// 添加 and 修改 of the due-date tab both need a card number (error, focus back on the card box on
// the first tab); 删除 asks first and deletes only the highlighted reminder on OK.
TEST_F(Members, DueDateButtonsNeedACardAndDeleteAsksFirst)
{
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        for (QPushButton* b : {f->addDueButton, f->modifyDueButton}) {
            // Goes to the second tab before each click, otherwise the return to the first tab
            // would prove nothing for the second button.
            f->pagesTab->setCurrentIndex(1);
            f->cardEdit->setText("   ");
            b->click();
            EXPECT_EQ(lastMessage(), "会员卡号不能为空！") << b->text().toStdString();
            EXPECT_EQ(messages.last().icon, MessageIcon::Error);
            EXPECT_EQ(f->pagesTab->currentIndex(), 0);
            EXPECT_EQ(f->focusWidget(), f->cardEdit);
        }
        return int(QDialog::Rejected);
    };
    listPage()->addMemberButton->click();
    // One message for each of the two buttons.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_FALSE(dialogsShown.contains("dqtxszForm"));

    addMember("R010", "冯二");
    ASSERT_FALSE(saveDueDate(mainDb(), {true, 0, "R010", "续卡", "2024-06-01", ""}));
    ASSERT_FALSE(saveDueDate(mainDb(), {true, 0, "R010", "年检", "2024-07-01", ""}));
    selectMember("R010");
    // The next script reads messages from index 0, so the two above have to go first.
    messages.clear();
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        qv::DataSet& list = OstrelDMForm->ADOQ_hydqtx;
        EXPECT_EQ(list.recordCount(), 2);
        EXPECT_TRUE(list.locate("事件名称", "续卡"));
        answers << false;
        f->deleteDueButton->click();
        // Returns by hand instead of using ASSERT, which expands to a return without a value and
        // does not compile in a lambda that returns int.
        if (messages.size() != 1) {
            ADD_FAILURE() << "expected one confirmation";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(messages[0].text, "您确定删除本记录吗？");
        EXPECT_EQ(messages[0].title, "删除");
        EXPECT_EQ(messages[0].icon, MessageIcon::Question);
        EXPECT_EQ(list.recordCount(), 2);
        answers << true;
        f->deleteDueButton->click();
        // 续卡 was the highlighted row; 年检 remains and becomes the current one.
        EXPECT_EQ(list.recordCount(), 1);
        EXPECT_EQ(list.text("事件名称"), "年检");
        return int(QDialog::Rejected);
    };
    listPage()->modifyMemberButton->click();
    EXPECT_EQ(mainDb().scalar("select [事件名称] from [到期提醒] where [会员卡号]='R010'").toString(), "年检");
    EXPECT_EQ(mainDb().scalar("select count(*) from [到期提醒]").toInt(), 1);
}

// The count-item dialog's 取消 adds nothing; 删除 asks first, Cancel keeps the row, OK drops it,
// and only the rows left are applied to the new member.
TEST_F(Members, CountItemCancelAddsNothingAndDeleteAsksFirst)
{
    mainDb().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[所属类别]) values('S01','洗车',20,'服务类')");
    mainDb().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[所属类别]) values('S02','打蜡',50,'服务类')");
    // service and cancel are captured by reference: the member window's script sets them before
    // each click to steer the count-item script.
    QString service;
    bool cancel = false;
    scripts["jcxfForm"] = [&](QDialog* d) {
        auto* f = static_cast<TjcxfForm*>(d);
        f->findServiceButton->click();
        // Two services exist here, so the wanted one must be made current before OK takes it.
        EXPECT_TRUE(OstrelDMForm->ADODS_jcsp.locate("服务编号", service));
        f->serviceList->okButton->click();
        f->usesEdit->setText("4");
        f->paidEdit->setText("80");
        (cancel ? f->cancelButton : f->okButton)->click();
        return f->result();
    };
    scripts["hyxxForm"] = [&](QDialog* d) {
        auto* f = static_cast<ThyxxForm*>(d);
        qv::DataSet& work = OstrelDMForm->ADODS_tmpjccz;
        service = "S01";
        cancel = true;
        f->addCountButton->click();
        EXPECT_EQ(work.recordCount(), 0);
        cancel = false;
        f->addCountButton->click();
        service = "S02";
        f->addCountButton->click();
        EXPECT_EQ(work.recordCount(), 2);
        // S02 was added last, so the row to delete has to be made current first.
        EXPECT_TRUE(work.locate("服务编号", "S01"));
        answers << false;
        f->deleteCountButton->click();
        EXPECT_EQ(lastMessage(), "您确定删除本记录吗？");
        EXPECT_EQ(messages.last().title, "删除");
        EXPECT_EQ(work.recordCount(), 2);
        answers << true;
        f->deleteCountButton->click();
        EXPECT_EQ(work.recordCount(), 1);
        EXPECT_EQ(work.text("服务编号"), "S02");
        f->cardEdit->setText("C010");
        f->nameEdit->setText("郑一");
        f->okButton->click();
        return f->result();
    };
    listPage()->addMemberButton->click();
    // The two deletion questions and nothing else.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(mainDb().scalar("select count(*) from [会员计次充值] where [会员卡号]='C010'").toInt(), 1);
    EXPECT_EQ(mainDb().scalar("select [服务编号] from [会员计次充值] where [会员卡号]='C010'").toString(), "S02");
    EXPECT_EQ(memberValue("C010", "剩余次数").toInt(), 4);
    // A row for S02 alone: the deposit is 0, and the deleted S01 left no trace in the log.
    EXPECT_EQ(mainDb().scalar("select count(*) from [会员充值] where [会员卡号]='C010'").toInt(), 1);
}

// Opened while the password is typed, the member list reads its searched columns on a later idle
// turn; a search before that finds the same members.
TEST_F(Members, TheMemberListSearchesBeforeAndAfterItsColumnsAreReadAhead)
{
    addMember("M001", "张一");
    addMember("M002", "李二");
    addMember("M088", "张三");
    DataSet& ds = OstrelDMForm->ADODS_hyxx;
    const auto found = [&] {
        QStringList cards;
        for (ds.first(); !ds.eof(); ds.next()) cards << ds.text("会员卡号");
        return cards;
    };
    listPage()->openListsSoon();
    EXPECT_TRUE(listPage()->prefetch->running());
    listPage()->searchEdit->setText("张");
    // Searches while the read-ahead is still pending; both members named 张 must be found all the
    // same.
    listPage()->searchClicked();
    EXPECT_EQ(found(), (QStringList{"M001", "M088"}));
    // Idle work runs only when events are processed. The limit of 20 turns makes a read-ahead that
    // does not finish fail the next check instead of looping for ever.
    for (int turns = 0; turns < 20 && listPage()->prefetch->running(); ++turns) QApplication::processEvents();
    EXPECT_FALSE(listPage()->prefetch->running());
    // After the read-ahead the search goes by part of a card number: 88 finds M088.
    listPage()->searchEdit->setText("88");
    listPage()->searchClicked();
    EXPECT_EQ(found(), QStringList{"M088"});
}
