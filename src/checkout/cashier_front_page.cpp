/*
 * Builds the cashier's page and keeps its lists in step with the current member. A card typed or
 * picked goes through loadMember, which fills the shared current member, the note and then the
 * lists; the member panel follows the current member's changed signal. The grids show data sets
 * owned by OstrelDMForm, so that object has to exist before the page is built. Helpers that reopen
 * a single list may throw DbError, and the slots and reload methods around them catch it and show
 * it. After till actions the focus returns to the card box for the next scan.
 */
#include "checkout/cashier_front_page.h"

#include "checkout/ThythForm.h"
#include "checkout/TxfcsForm.h"
#include "checkout/bill_deletion_ui.h"
#include "checkout/till_ui.h"
#include "points/TdhslForm.h"
#include "points/TxzdhspForm.h"

#include "checkout/cashier_front.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "members/ThyxxForm.h"
#include "members/pick_list_ui.h"
#include "widgets/refusal_ui.h"
#include "reminders/TdqtxszForm.h"
#include "reminders/due_dates.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

// Null until the page is constructed; the constructor sets it, so the page made last is the one it
// points to.
CashierFrontPage* cashierFront = nullptr;

namespace {

QPushButton* button(const QString& caption, QWidget* parent, QBoxLayout* row)
{
    auto* b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    // Keeps Enter from pressing this button as a dialog's default button, since Enter in the card
    // box means a lookup.
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    row->addWidget(b);
    return b;
}

DataGrid* grid(const QString& title, qv::DataSet* ds, const QStringList& hidden, QWidget* parent)
{
    auto* g = new DataGrid(title, ds, hidden, parent);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Closing first makes the new parameter value take effect with the open. A DbError passes to the
// caller, so each use needs a handler further up.
void reopen(qv::DataSet& ds, const QString& param, const QVariant& value)
{
    ds.close();
    ds.setParam(param, value);
    ds.open();
}

const QString kRed = QStringLiteral("color: rgb(255,0,0); font-weight: bold;");
const QString kBlue = QStringLiteral("color: rgb(0,0,255); font-weight: bold;");

} // namespace

CashierFrontPage::CashierFrontPage(QWidget* parent) : MainPage(QStringLiteral("会员消费"), parent)
{
    setObjectName(QStringLiteral("frontTab"));
    cashierFront = this;
    TOstrelDMForm* dm = OstrelDMForm;
    auto* col = new QVBoxLayout(this);

    // Lookup row
    auto* top = new QHBoxLayout;
    cardEdit = new QLineEdit(this);
    cardEdit->setPlaceholderText(QStringLiteral("回车键确认会员卡号"));
    cardEdit->setToolTip(QStringLiteral("回车键确认会员卡号"));
    top->addWidget(qv::ui::captionFor(cardEdit, QStringLiteral("请输入会员卡号或姓名："), this));
    top->addWidget(cardEdit, 1);
    qv::ui::registerInputMethodField(cardEdit);
    searchButton = button(QStringLiteral("查询"), this, top);
    browseButton = button(QStringLiteral("浏览"), this, top);
    addMemberButton = button(QStringLiteral("添加会员"), this, top);
    clearButton = button(QStringLiteral("清除信息"), this, top);
    top->addStretch();
    col->addLayout(top);

    // Member panel: three columns of caption and value.
    auto* panel = new QGroupBox(QStringLiteral("会员信息"), this);
    auto* pg = new QGridLayout(panel);
    // Each entry holds the address of a label member, so the loop below can create the label and
    // store it in the page.
    struct Field {
        QLabel** label;
        const char* caption;
        bool red;
        int row, column, span;
    };
    const Field fields[] = {
        {&cardLabel, "会员卡号：", true, 0, 0, 1},       {&nameLabel, "会员姓名：", true, 0, 1, 1},
        {&stateLabel, "会员卡状态：", true, 0, 2, 1},    {&modeLabel, "会员优惠方式：", false, 1, 0, 1},
        {&levelLabel, "会员卡等级：", false, 1, 1, 1},   {&pointsLabel, "会员积分：", false, 1, 2, 1},
        {&balanceLabel, "卡内余额：", false, 2, 0, 1},   {&remainingLabel, "卡内剩余次数：", false, 2, 1, 1},
        {&phoneLabel, "联系电话：", false, 2, 2, 1},     {&addressLabel, "会员联系地址：", false, 3, 0, 2},
        {&otherLabel, "其它信息：", false, 3, 2, 1},
    };
    for (const Field& f : fields) {
        auto* value = new QLabel(panel);
        value->setStyleSheet(f.red ? kRed : kBlue);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(120);
        auto* caption = new QLabel(QString::fromUtf8(f.caption), panel);
        caption->setBuddy(value);
        value->setAccessibleName(QString::fromUtf8(f.caption));
        // A panel column takes two grid columns, caption and value: panel column 2 has its caption
        // in grid column 4 and its value in 5.
        pg->addWidget(caption, f.row, f.column * 2, Qt::AlignRight);
        // A field of span 2 also covers the next caption and value cells: the address starts in
        // grid column 1 and takes 2 * 2 - 1 = 3 columns, 1 to 3.
        pg->addWidget(value, f.row, f.column * 2 + 1, 1, f.span * 2 - 1);
        *f.label = value;
    }
    // Only the value columns 1, 3 and 5 take up spare width; the captions keep their natural size.
    for (int c = 1; c < 6; c += 2) pg->setColumnStretch(c, 1);
    col->addWidget(panel);

    detailsTab = new QTabWidget(this);
    col->addWidget(detailsTab, 1);

    // 消费列表
    auto* bills = new QWidget(detailsTab);
    auto* bl = new QVBoxLayout(bills);
    auto* bb = new QHBoxLayout;
    addBillButton = button(QStringLiteral("增加消费"), bills, bb);
    countBillButton = button(QStringLiteral("计次消费"), bills, bb);
    deleteBillButton = button(QStringLiteral("删除消费"), bills, bb);
    returnButton = button(QStringLiteral("会员退货"), bills, bb);
    bb->addStretch();
    bl->addLayout(bb);
    auto* split = new QSplitter(Qt::Horizontal, bills);
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("会员消费详细列表"), left));
    // The bill number is hidden from the cashier but has to stay in the query, because
    // openGoodsOfCurrentBill reads it from the current row.
    billsGrid = grid(QStringLiteral("会员消费详细列表"), &dm->ADOQ_xfxx, {QStringLiteral("消费编号")}, left);
    ll->addWidget(billsGrid, 1);
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(QStringLiteral("会员消费商品详细列表"), right));
    billGoodsGrid = grid(QStringLiteral("会员消费商品详细列表"), &dm->ADOQ_xfspxx, {}, right);
    rl->addWidget(billGoodsGrid, 1);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    bl->addWidget(split, 1);
    detailsTab->addTab(bills, QStringLiteral("消费列表"));

    billsMenu = new QMenu(this);
    addBillAction = billsMenu->addAction(QStringLiteral("增加消费"));
    countBillAction = billsMenu->addAction(QStringLiteral("计次消费"));
    returnAction = billsMenu->addAction(QStringLiteral("会员退货"));
    billsMenu->addSeparator();
    redeemAction = billsMenu->addAction(QStringLiteral("兑换商品"));
    printAction = billsMenu->addAction(QStringLiteral("打印单据"));
    // The till's keys: the actions belong to the page as well, so that their keys work wherever
    // the focus is on the page (the card box after a scan), and the menu shows them.
    takeHangBillAction = new QAction(QStringLiteral("取单"), this);
    const std::pair<QAction*, Qt::Key> keys[] = {
        {addBillAction, Qt::Key_F2}, {countBillAction, Qt::Key_F3}, {returnAction, Qt::Key_F4}, {takeHangBillAction, Qt::Key_F5}};
    for (const auto& [action, key] : keys) {
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    billsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(billsGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { billsMenu->popup(billsGrid->viewport()->mapToGlobal(p)); });

    // 提醒记录
    auto* reminders = new QWidget(detailsTab);
    auto* tl = new QVBoxLayout(reminders);
    auto* tb = new QHBoxLayout;
    dueRadio = new QRadioButton(QStringLiteral("到期提醒"), reminders);
    eventRadio = new QRadioButton(QStringLiteral("事件提醒"), reminders);
    // The handlers below listen to clicked, which setChecked does not emit, so this choice starts
    // no reload.
    dueRadio->setChecked(true);
    tb->addWidget(dueRadio);
    tb->addWidget(eventRadio);
    tb->addSpacing(20);
    addReminderButton = button(QStringLiteral("增加提醒"), reminders, tb);
    modifyReminderButton = button(QStringLiteral("修改提醒"), reminders, tb);
    deleteReminderButton = button(QStringLiteral("删除提醒"), reminders, tb);
    tb->addStretch();
    tl->addLayout(tb);
    // The hidden number identifies the row when a reminder is modified or deleted. The grid starts
    // on the due dates and is switched to the event list by showReminders.
    remindersGrid = grid(QStringLiteral("提醒记录"), &dm->ADOQ_xfdqtx, {QStringLiteral("编号"), QStringLiteral("提醒格式")}, reminders);
    tl->addWidget(remindersGrid, 1);
    detailsTab->addTab(reminders, QStringLiteral("提醒记录"));

    // 备注信息
    auto* note = new QWidget(detailsTab);
    auto* nl = new QVBoxLayout(note);
    noteEdit = new QPlainTextEdit(note);
    noteEdit->setAccessibleName(QStringLiteral("备注信息"));
    qv::ui::registerInputMethodField(noteEdit);
    nl->addWidget(noteEdit, 1);
    auto* nb = new QHBoxLayout;
    nb->addStretch();
    saveNoteButton = button(QStringLiteral("保存备注"), note, nb);
    nl->addLayout(nb);
    detailsTab->addTab(note, QStringLiteral("备注信息"));

    // 兑换商品
    auto* redeemed = new QWidget(detailsTab);
    redeemed->setObjectName(QStringLiteral("TabSheet13"));
    auto* dl = new QVBoxLayout(redeemed);
    auto* db = new QHBoxLayout;
    addRedeemedButton = button(QStringLiteral("增加商品"), redeemed, db);
    modifyRedeemedButton = button(QStringLiteral("修改商品"), redeemed, db);
    deleteRedeemedButton = button(QStringLiteral("删除商品"), redeemed, db);
    db->addStretch();
    dl->addLayout(db);
    redeemedGrid = grid(QStringLiteral("兑换商品"), &dm->ADOQ_jfhsp, {}, redeemed);
    dl->addWidget(redeemedGrid, 1);
    detailsTab->addTab(redeemed, QStringLiteral("兑换商品"));

    // 会员挂帐单
    auto* hang = new QWidget(detailsTab);
    auto* hl = new QVBoxLayout(hang);
    auto* hb = new QHBoxLayout;
    takeHangBillButton = button(QStringLiteral("取单"), hang, hb);
    deleteHangBillButton = button(QStringLiteral("删除"), hang, hb);
    hb->addStretch();
    hl->addLayout(hb);
    hangBillsGrid = grid(QStringLiteral("会员挂帐单"), &dm->ADOQ_gzd, {}, hang);
    // Kept so that hangBillsKey can tell whether this tab is the one on show.
    m_hangTab = hang;
    hl->addWidget(hangBillsGrid, 1);
    detailsTab->addTab(hang, QStringLiteral("会员挂帐单"));

    // The selection list lies over the page, hidden until 查询 or 浏览.
    selectionList = new PickList(QStringLiteral("会员列表"), QString(), this);
    // This data set serves only while the list is up: openSelection opens it and closeSelection
    // closes it again.
    selectionList->setDataSet(&dm->ADODS_xfhy);

    const std::pair<QPushButton*, const char*> tips[] = {{addBillButton, "增加消费（F2）"},
                                                         {countBillButton, "计次消费（F3）"},
                                                         {returnButton, "会员退货（F4）"},
                                                         {takeHangBillButton, "取单（F5）：先按F5到挂帐单列表，选中后按回车或再按F5"}};
    for (const auto& [b, tip] : tips) b->setToolTip(QString::fromUtf8(tip));

    connect(cardEdit, &QLineEdit::returnPressed, this, &CashierFrontPage::Edit1KeyPress);
    connect(searchButton, &QPushButton::clicked, this, &CashierFrontPage::BitBtn1Click);
    connect(browseButton, &QPushButton::clicked, this, &CashierFrontPage::BitBtn37Click);
    connect(addMemberButton, &QPushButton::clicked, this, &CashierFrontPage::BitBtn2Click);
    connect(clearButton, &QPushButton::clicked, this, &CashierFrontPage::BitBtn3Click);
    connect(selectionList, &PickList::picked, this, &CashierFrontPage::BitBtn4Click);
    connect(selectionList, &PickList::cancelled, this, &CashierFrontPage::BitBtn5Click);
    connect(billsGrid, &DataGrid::cellClicked, this, &CashierFrontPage::DBGrid1CellClick);
    // Connected to clicked and not to toggled: one choice toggles both radio buttons and would
    // load the reminders twice.
    connect(dueRadio, &QRadioButton::clicked, this, &CashierFrontPage::dueRemindersChosen);
    connect(eventRadio, &QRadioButton::clicked, this, &CashierFrontPage::eventRemindersChosen);
    connect(addReminderButton, &QPushButton::clicked, this, &CashierFrontPage::AddReminderClick);
    connect(modifyReminderButton, &QPushButton::clicked, this, &CashierFrontPage::ModifyReminderClick);
    connect(remindersGrid, &DataGrid::rowDoubleClicked, this, &CashierFrontPage::ModifyReminderClick);
    connect(deleteReminderButton, &QPushButton::clicked, this, &CashierFrontPage::DeleteReminderClick);
    connect(saveNoteButton, &QPushButton::clicked, this, &CashierFrontPage::BitBtn12Click);
    // The panel is refreshed through this signal alone; no method of the page calls showPanel
    // itself. Code that changes the current member therefore needs no extra call for the labels.
    connect(&qv::currentMember(), &qv::CurrentMember::changed, this, &CashierFrontPage::showPanel);
    connect(deleteBillButton, &QPushButton::clicked, this, [] { qv::ui::deleteSelectedBill(); });
    // Count consumption and returns for the current member.
    // After each of them the card box has the focus again, ready for the next customer.
    const auto thenCardBox = [this](void (*f)()) {
        // Both captures are copies, because the returned callable lives on in the connections
        // after this lambda has returned. f is a plain function pointer, so the lambdas handed in
        // cannot capture anything.
        return [this, f] {
            f();
            focusCardBox();
        };
    };
    // The form pointer is read when the action runs, not while the page is built, so the form may
    // be created after the page.
    const auto countBill = thenCardBox([] { xfcsForm->startCountBill(); });
    const auto returnGoods = thenCardBox([] { hythForm->startReturn(); });
    connect(countBillButton, &QPushButton::clicked, this, countBill);
    connect(countBillAction, &QAction::triggered, this, countBill);
    connect(returnButton, &QPushButton::clicked, this, returnGoods);
    connect(returnAction, &QAction::triggered, this, returnGoods);
    // Redemption of points for gifts on the 兑换商品 tab.
    connect(addRedeemedButton, &QPushButton::clicked, this, [] { xzdhspForm->redeemForCurrentMember(); });
    connect(modifyRedeemedButton, &QPushButton::clicked, this, [] { dhslForm->correctCurrentRow(); });
    connect(redeemedGrid, &DataGrid::rowDoubleClicked, this, [] { dhslForm->correctCurrentRow(); });
    connect(deleteRedeemedButton, &QPushButton::clicked, this, [] { qv::ui::cancelCurrentRedemption(); });
    // The menu entry only brings the tab forward; the redemption itself starts from the buttons
    // there.
    connect(redeemAction, &QAction::triggered, this, [this, redeemed] { detailsTab->setCurrentWidget(redeemed); });
    // The till: new bills, a stored bill opened again, its receipt, and the hang bills.
    const auto addBill = thenCardBox([] { qv::ui::addBill(); });
    const auto takeHangBill = thenCardBox([] { qv::ui::takeSelectedHangBill(); });
    connect(addBillButton, &QPushButton::clicked, this, addBill);
    connect(addBillAction, &QAction::triggered, this, addBill);
    // Opening a stored bill, unlike adding one, does not send the focus back to the card box
    // afterwards.
    connect(billsGrid, &DataGrid::rowDoubleClicked, this, [] { qv::ui::openSelectedBill(); });
    connect(printAction, &QAction::triggered, this, [] { qv::ui::printSelectedBill(); });
    connect(takeHangBillButton, &QPushButton::clicked, this, takeHangBill);
    connect(hangBillsGrid, &DataGrid::rowDoubleClicked, this, takeHangBill);
    // The key goes through hangBillsKey and not straight to takeHangBill, because its first press
    // may only bring up the list.
    connect(takeHangBillAction, &QAction::triggered, this, &CashierFrontPage::hangBillsKey);
    connect(deleteHangBillButton, &QPushButton::clicked, this, [] { qv::ui::deleteSelectedHangBill(); });
}

// Points, balance and remaining uses come from the current member's text methods, so their
// formatting is decided there and not here. The other labels show the stored texts unchanged.
void CashierFrontPage::showPanel()
{
    const qv::CurrentMember& m = qv::currentMember();
    const auto& v = m.values();
    cardLabel->setText(v.card);
    nameLabel->setText(v.name);
    modeLabel->setText(v.mode);
    levelLabel->setText(v.level);
    pointsLabel->setText(m.pointsText());
    balanceLabel->setText(m.balanceText());
    remainingLabel->setText(m.remainingText());
    stateLabel->setText(v.state);
    phoneLabel->setText(v.phone);
    addressLabel->setText(v.address);
    otherLabel->setText(v.other);
}

// Puts the page into its state without a member: inputs emptied, current member cleared, selection
// list closed. The lists are then opened for a card number no member has, so the grids keep their
// columns but hold no rows.
void CashierFrontPage::openLists()
{
    cardEdit->clear();
    noteEdit->clear();
    qv::currentMember().clear();
    closeSelection();
    // The reminder choice stays as it is (到期提醒 when the window is made): after a restore,
    // compaction or clearing its list is shown empty.
    openMemberLists(qv::kNoMemberCard);
}

void CashierFrontPage::openMemberLists(const QString& card)
{
    TOstrelDMForm* dm = OstrelDMForm;
    // Each list on its own: a failing one (a malformed event reminder, say) must not leave the
    // previous member's redemptions or hang bills on show under this member.
    const std::function<void()> steps[] = {
        [&] {
            // The goods list depends on the current row of the bills, so the bills have to be open
            // first. Both sit in one step: when the bills fail, the goods are not reopened.
            reopen(dm->ADOQ_xfxx, QStringLiteral("hykh"), card);
            openGoodsOfCurrentBill();
        },
        [&] { showReminders(card); },
        [&] { reopen(dm->ADOQ_jfhsp, QStringLiteral("hykh"), card); },
        [&] { reopen(dm->ADOQ_gzd, QStringLiteral("hykh"), card); },
    };
    // Each failing step shows its own message, and the loop goes on with the next one. Exceptions
    // other than DbError are not held here and end the loop.
    for (const auto& step : steps) {
        try {
            step();
        } catch (const qv::DbError& e) {
            qv::ui::showError(e.text());
        }
    }
    // No column sizing here: each grid fits its columns to the rows on screen as they come, and
    // never narrows them, so a lookup does not re-measure five grids.
}

// Shows the goods lines of the bill that is current in the bills list. A DbError is left to the
// caller, and each caller in the page catches it.
void CashierFrontPage::openGoodsOfCurrentBill()
{
    TOstrelDMForm* dm = OstrelDMForm;
    // With no open list or no bill in it, the number is a null text, and the goods query runs with
    // that instead of keeping the previous bill's number.
    const QString bill = (dm->ADOQ_xfxx.isOpen() && !dm->ADOQ_xfxx.isEmpty()) ? dm->ADOQ_xfxx.text(QStringLiteral("消费编号")) : QString();
    reopen(dm->ADOQ_xfspxx, QStringLiteral("xfbh"), bill);
}

// The radio choice decides which data set the grid gets. Due dates come straight from a query for
// the card and today; event reminders are first computed into a work table by
// fillPersonalReminders and then read from there. A DbError reaches the caller in both cases.
void CashierFrontPage::showReminders(const QString& card)
{
    TOstrelDMForm* dm = OstrelDMForm;
    if (dueRadio->isChecked()) {
        qv::openFrontDueDates(dm->ADOQ_xfdqtx, card, qv::today());
        remindersGrid->setDataSet(&dm->ADOQ_xfdqtx);
    } else {
        // Closed before the table is refilled, so that the open after the fill reads the new rows.
        dm->ADODS_tmpgrtx.close();
        // Switched before the fill, so that even when the fill throws, the grid no longer shows
        // the due dates under the event choice.
        remindersGrid->setDataSet(&dm->ADODS_tmpgrtx);
        try {
            // Without a member there is nothing to compute, so the work table is only emptied.
            if (card == qv::kNoMemberCard) {
                qv::clearPersonalReminders(mainDb());
            } else {
                // A malformed reminder is left out so that the member's others still show; it is
                // logged here, and the daily reminder window names it.
                for (const QString& s : qv::fillPersonalReminders(mainDb(), card, qv::today()))
                    qWarning("个人提醒（会员卡号%s）: %s", qPrintable(card), qPrintable(s));
            }
        } catch (const qv::DbError&) {
            // The fill rolled back: show the list empty rather than another member's reminders.
            qv::clearPersonalReminders(mainDb());
            // The list is opened before the error goes on, so the grid has its columns and no rows
            // while the caller shows the message.
            dm->ADODS_tmpgrtx.open();
            throw;
        }
        dm->ADODS_tmpgrtx.open();
    }
}

// Returns true only when the member was loaded. On a refusal, a database error or a silent miss it
// returns before anything is changed, so the previous member, note and lists stay on the page. A
// list that fails to open afterwards is reported by openMemberLists and does not turn the result
// to false.
bool CashierFrontPage::loadMember(const QString& card, bool byEnter)
{
    qv::FrontLoad r;
    try {
        r = qv::loadFrontMember(mainDb(), card, byEnter);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
    if (r.refusal) {
        qv::ui::showRefusal(*r.refusal);
        return false;
    }
    // Neither member nor refusal: the card was not found and byEnter was false, so the page stays
    // silent.
    if (!r.member) return false;
    qv::currentMember().load(r.member->values);
    noteEdit->setPlainText(r.member->note);
    // The lists are opened with the card number as stored in the member's row, not with the text
    // that was typed.
    openMemberLists(r.member->values.card);
    return true;
}

// Reopens the bills of the current member and the goods below them. Without a member it leaves
// both lists alone.
void CashierFrontPage::reloadBills()
{
    if (qv::currentMember().isEmpty()) return;
    try {
        reopen(OstrelDMForm->ADOQ_xfxx, QStringLiteral("hykh"), qv::currentMember().card());
        openGoodsOfCurrentBill();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

// A bill can change goods stock and member totals, so the goods and member lists are refreshed
// along with the bills.
void CashierFrontPage::reloadAfterBill()
{
    try {
        // Lists that are not open are skipped. An error in the first requery also skips the
        // second, but the bills below are still reloaded.
        for (qv::DataSet* ds : {&OstrelDMForm->ADODS_spxx, &OstrelDMForm->ADODS_hyxx})
            if (ds->isOpen()) ds->requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    reloadBills();
}

void CashierFrontPage::reloadReminders()
{
    if (qv::currentMember().isEmpty()) return;
    try {
        // Under the event choice this computes the due reminders afresh, so a reminder that was
        // just added or changed is judged again for today.
        showReminders(qv::currentMember().card());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

// Only the list is reopened; the points on the panel change when the current member does.
void CashierFrontPage::reloadRedemptions()
{
    if (qv::currentMember().isEmpty()) return;
    try {
        reopen(OstrelDMForm->ADOQ_jfhsp, QStringLiteral("hykh"), qv::currentMember().card());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void CashierFrontPage::reloadHangBills()
{
    if (qv::currentMember().isEmpty()) return;
    try {
        reopen(OstrelDMForm->ADOQ_gzd, QStringLiteral("hykh"), qv::currentMember().card());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

// The result of the lookup makes no difference to the focus: after a refused card, too, the box is
// selected again for the next try. An empty box changes nothing.
void CashierFrontPage::Edit1KeyPress()
{
    const QString card = qv::trimmed(cardEdit->text());
    if (card.isEmpty()) return;
    loadMember(card, true);
    focusCardBox();
}

void CashierFrontPage::focusCardBox()
{
    if (selectionList->isVisible()) return;  // the list keeps the focus until it is closed
    cardEdit->setFocus(Qt::OtherFocusReason);
    // The old number stays readable but selected, so the next scan or typing replaces it instead
    // of being appended.
    cardEdit->selectAll();
}

void CashierFrontPage::hangBillsKey()
{
    // Both conditions are needed to take a bill. With the tab on show but the focus still in the
    // card box, the key only moves the focus to the grid, so no bill is taken before the cashier
    // has the list in hand.
    if (detailsTab->currentWidget() == m_hangTab && hangBillsGrid->hasFocus()) {
        qv::ui::takeSelectedHangBill();
        focusCardBox();
        return;
    }
    detailsTab->setCurrentWidget(m_hangTab);
    hangBillsGrid->setFocus(Qt::OtherFocusReason);
}

// Opens the member list, narrowed to the text of the card box when filtered is true. With an empty
// box the filtered search shows the full list, the same as browsing.
void CashierFrontPage::openSelection(bool filtered)
{
    qv::DataSet& ds = OstrelDMForm->ADODS_xfhy;
    // The reopening drops the filter of an earlier search, so the new one starts from all rows.
    // When it fails, the list is not shown.
    if (!qv::ui::reopenUnfiltered(ds)) return;
    const QString text = qv::trimmed(cardEdit->text());
    if (filtered && !text.isEmpty())
        ds.setFilter(qv::RowFilter::cardOrName(text));
    selectionList->showOverParent();
}

// Drops the filter together with the list, so it cannot narrow the next opening. openLists calls
// this as well when no selection is on show.
void CashierFrontPage::closeSelection()
{
    OstrelDMForm->ADODS_xfhy.clearFilter();
    OstrelDMForm->ADODS_xfhy.close();
    selectionList->hide();
}

void CashierFrontPage::BitBtn1Click() { openSelection(true); }
void CashierFrontPage::BitBtn37Click() { openSelection(false); }

void CashierFrontPage::BitBtn4Click()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_xfhy;
    if (!ds.isOpen() || ds.isEmpty()) return;
    // After a refusal the list stays open, so another member can be picked. The false makes a card
    // that has since disappeared a silent miss.
    if (loadMember(ds.text(QStringLiteral("会员卡号")), false)) {
        closeSelection();
        // Comes after closeSelection, because focusCardBox does nothing while the list is visible.
        focusCardBox();
    }
}

void CashierFrontPage::BitBtn5Click()
{
    closeSelection();
    focusCardBox();
}

// Leaves the page without a member, as openLists does, but does not touch the selection list and
// ends with the focus in the card box.
void CashierFrontPage::BitBtn3Click()
{
    cardEdit->clear();
    noteEdit->clear();
    qv::currentMember().clear();
    openMemberLists(qv::kNoMemberCard);
    focusCardBox();
}

void CashierFrontPage::BitBtn12Click()
{
    try {
        // With no member chosen the card number is empty, and saveMemberNote answers with its
        // refusal. The text is trimmed only for storing; the editor keeps what was typed.
        if (const qv::Check c = qv::saveMemberNote(mainDb(), qv::currentMember().card(), noteEdit->toPlainText())) {
            qv::ui::showRefusal(*c);
            return;
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    qv::ui::showSuccess(QStringLiteral("信息保存成功！"));
}

void CashierFrontPage::BitBtn2Click() { hyxxForm->openAdd(); }

// The clicked row decides which bill's goods are shown, so the goods list is opened again for it.
void CashierFrontPage::DBGrid1CellClick()
{
    try {
        openGoodsOfCurrentBill();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

// Without a current member the choice alone changes and the grid keeps its contents; the next
// member loaded is shown by the new choice.
void CashierFrontPage::dueRemindersChosen()
{
    if (!qv::currentMember().isEmpty()) reloadReminders();
}

// The same steps serve both choices, since showReminders reads the radio button itself.
void CashierFrontPage::eventRemindersChosen()
{
    if (!qv::currentMember().isEmpty()) reloadReminders();
}

void CashierFrontPage::AddReminderClick()
{
    const qv::CurrentMember& m = qv::currentMember();
    if (m.isEmpty()) {
        qv::ui::showNotice(QStringLiteral("请首先选择会员！"));
        return;
    }
    if (dueRadio->isChecked()) {
        dqtxszForm->prepareAdd(m.card(), qv::DueDateCaller::CashierFront);
        dqtxszForm->showModal();
        // The grid is attached to the due dates again once the dialog has closed.
        remindersGrid->setDataSet(&OstrelDMForm->ADOQ_xfdqtx);
    } else if (addEventReminder) {
        addEventReminder(m.card());
    }
}

void CashierFrontPage::ModifyReminderClick()
{
    // The row is read from the data set the grid currently shows, so it matches the radio choice
    // without a second case distinction. No open list or no row ends the call silently.
    qv::DataSet* ds = remindersGrid->dataSet();
    if (!ds || !ds->isOpen() || ds->isEmpty()) return;
    const qv::CurrentMember& m = qv::currentMember();
    if (dueRadio->isChecked()) {
        if (m.isEmpty()) {
            qv::ui::showNotice(QStringLiteral("请首先选择会员！"));
            return;
        }
        // The dialog receives the row's values before it is shown, so it opens with the reminder
        // as it stands in the list.
        dqtxszForm->prepareModify(ds->toInt(QStringLiteral("编号")), m.card(), ds->text(QStringLiteral("提醒名称")),
                                  ds->date(QStringLiteral("提醒时间")), ds->text(QStringLiteral("提醒备注")),
                                  qv::DueDateCaller::CashierFront);
        dqtxszForm->showModal();
        remindersGrid->setDataSet(&OstrelDMForm->ADOQ_xfdqtx);
    } else if (modifyEventReminder) {
        // The event case passes only the number, and it does not ask for a current member as the
        // due date case does.
        modifyEventReminder(ds->toInt(QStringLiteral("编号")));
    }
}

void CashierFrontPage::DeleteReminderClick()
{
    qv::DataSet* ds = remindersGrid->dataSet();
    if (!ds || !ds->isOpen() || ds->isEmpty()) return;
    if (!qv::ui::confirmDelete()) return;
    // Taken before the deletion, because afterwards the list is read again and its current row may
    // be another one.
    const int id = ds->toInt(QStringLiteral("编号"));
    try {
        if (dueRadio->isChecked()) {
            qv::deleteDueDate(mainDb(), id);
            // Due dates are queried anew for the member and today, in the data set the grid
            // already shows.
            qv::openFrontDueDates(OstrelDMForm->ADOQ_xfdqtx, qv::currentMember().card(), qv::today());
        } else {
            qv::deletePersonalReminder(mainDb(), id);
            // A requery is enough here: deletePersonalReminder has removed the row from the work
            // table too, so the due reminders need not be computed again.
            OstrelDMForm->ADODS_tmpgrtx.requery();
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}
