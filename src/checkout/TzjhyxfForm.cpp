/*
 * Runs the one modal window in which a new bill is built and paid, a stored bill is shown again,
 * or a hung bill is taken back for payment. Each entry point fills the window through prepare(),
 * then sets m_mode and m_billNo and shows it; 收费确定 later branches on m_mode alone. The lines sit
 * in the work table behind ADODS_tmpxfsp and are shown by the goods panel, whose total is copied
 * into the amount field. The current member supplies the card and receives the new balance once a
 * settlement has gone through.
 */
#include "checkout/TzjhyxfForm.h"

#include "checkout/TgzdForm.h"
#include "checkout/TxfdreportForm.h"
#include "checkout/TlhjzForm.h"
#include "checkout/TxjjzForm.h"
#include "checkout/TxzxfspForm.h"
#include "checkout/TygtcForm.h"
#include "checkout/bill_lines.h"
#include "checkout/cashier_front.h"
#include "checkout/cashier_front_page.h"
#include "checkout/commissions.h"
#include "checkout/current_member.h"
#include "checkout/goods_search_panel_ui.h"
#include "checkout/hang_bills.h"
#include "checkout/settlement.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/card_services.h"
#include "points/points_rules.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TzjhyxfForm* zjhyxfForm = nullptr;

using namespace qv::bill;

TzjhyxfForm::TzjhyxfForm(QWidget* parent) : QvDialog(QStringLiteral("会员消费"), parent)
{
    setObjectName(QStringLiteral("zjhyxfForm"));
    auto* col = new QVBoxLayout(this);

    // 会员信息
    member = new BillMemberGroup(QStringLiteral("会员级别："), this);
    // Copies of the group's own pointers: the same widgets, reachable directly from the form.
    cardLabel = member->cardLabel;
    nameLabel = member->nameLabel;
    levelLabel = member->levelLabel;
    pointsLabel = member->pointsLabel;
    discountLabel = member->discountLabel;
    balanceLabel = member->balanceLabel;
    col->addWidget(member);

    // 添加详细消费项目
    lines = new GoodsSearchPanel(QStringLiteral("添加详细消费项目"), QStringLiteral("消费商品"), QStringLiteral("消费数量"), true, this);
    goodsEdit = lines->goodsEdit;
    findButton = lines->findButton;
    browseButton = lines->browseButton;
    deleteButton = lines->deleteButton;
    linesGrid = lines->linesGrid;
    searchPanel = lines->searchPanel;
    searchGrid = lines->searchGrid;
    quantityEdit = lines->quantityEdit;
    searchOkButton = lines->searchOkButton;
    searchExitButton = lines->searchExitButton;
    totalLabel = lines->totalLabel;
    // The only group with a stretch factor, so it takes the spare height when the window grows.
    col->addWidget(lines, 1);

    // 消费结帐
    auto* pay = new QGroupBox(QStringLiteral("消费结帐"), this);
    auto* pg = new QGridLayout(pay);
    amountEdit = new AmountEdit(pay, true);
    QFont big = amountEdit->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    amountEdit->setFont(big);
    amountEdit->setMinimumWidth(140);
    pg->addWidget(qv::ui::captionFor(amountEdit, QStringLiteral("此次消费金额共计："), pay), 0, 0, Qt::AlignRight);
    pg->addWidget(amountEdit, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("元"), pay), 0, 2);
    auto* baseRow = new QHBoxLayout;
    pointsBaseEdit = new AmountEdit(pay);
    pointsBaseEdit->setMaximumWidth(80);
    pointsBaseEdit->setAccessibleName(QStringLiteral("积分基数"));
    baseRow->addWidget(new QLabel(QStringLiteral("消费"), pay));
    baseRow->addWidget(pointsBaseEdit);
    baseRow->addWidget(new QLabel(QStringLiteral("元积一分"), pay));
    baseRow->addStretch();
    pg->addLayout(baseRow, 0, 3);
    noteEdit = new QLineEdit(pay);
    qv::ui::registerInputMethodField(noteEdit);
    pg->addWidget(qv::ui::captionFor(noteEdit, QStringLiteral("消费备注："), pay), 1, 0, Qt::AlignRight);
    pg->addWidget(noteEdit, 1, 1, 1, 3);
    auto* radios = new QHBoxLayout;
    cardRadio = new QRadioButton(QStringLiteral("储值卡消费"), pay);
    cashRadio = new QRadioButton(QStringLiteral("现金消费"), pay);
    creditRadio = new QRadioButton(QStringLiteral("信用卡消费"), pay);
    jointRadio = new QRadioButton(QStringLiteral("联合结帐"), pay);
    hangRadio = new QRadioButton(QStringLiteral("挂单"), pay);
    // Radio buttons with the same parent exclude each other, so checking one clears the rest
    // without a button group.
    for (QRadioButton* r : {cardRadio, cashRadio, creditRadio, jointRadio, hangRadio}) radios->addWidget(r);
    radios->addStretch();
    okButton = new QPushButton(QStringLiteral("收费确定"), pay);
    closeButton = new QPushButton(QStringLiteral("关闭返回"), pay);
    for (QPushButton* b : {okButton, closeButton}) {
        // Push buttons in a QDialog are auto-default, so without this Enter in a field would press
        // one of them.
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        radios->addWidget(b);
    }
    pg->addLayout(radios, 2, 0, 1, 4);
    pg->setColumnStretch(3, 1);
    col->addWidget(pay);

    connect(browseButton, &QToolButton::clicked, this, &TzjhyxfForm::browseClicked);
    // Each change of the lines' total overwrites the amount, also one typed by hand.
    connect(lines, &GoodsSearchPanel::totalChanged, this, [this](double total) { amountEdit->setAmount(total); });
    // A line of an item with a commission pool opens its split.
    connect(lines, &GoodsSearchPanel::lineAdded, this,
            [](const QString& code, const QString& name, double price, const QString& quantityText, int mark) {
                ygtcForm->openSplitForItem(code, name, price, quantityText, mark, qv::commissions::BillSearch);
            });
    connect(okButton, &QPushButton::clicked, this, &TzjhyxfForm::okClicked);
    // reject() is virtual, so the call through QDialog's pointer still reaches the override below
    // and its question.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The till's keys. Enter in a field never settles the bill: F9 does.
    qv::ui::pressOnKey(okButton, QKeySequence(Qt::Key_F9));
    okButton->setToolTip(QStringLiteral("收费确定（F9）"));
    closeButton->setToolTip(QStringLiteral("关闭返回（Esc），不保存本单"));
    goodsEdit->setToolTip(QStringLiteral("输入或扫描商品编码后按回车：编码相符的商品直接加入，数量为1；否则打开商品列表"));
    // Paired by position with the radio list in the loop: Alt+1 is the card, Alt+5 the hang
    // button. A sixth button needs a sixth key here, or k runs past the array.
    const int payKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5};
    int k = 0;
    for (QRadioButton* r : {cardRadio, cashRadio, creditRadio, jointRadio, hangRadio}) {
        const QKeySequence key(Qt::ALT | payKeys[k++]);
        r->setToolTip(r->text() + QStringLiteral("（") + key.toString(QKeySequence::NativeText) + QStringLiteral("，或用方向键选择）"));
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, r, [r] {
            // setChecked() works on a disabled button too, so without this test Alt+5 would choose
            // 挂单 for a bill that was just taken back from hanging.
            if (!r->isEnabled()) return;
            r->setChecked(true);
            r->setFocus(Qt::ShortcutFocusReason);
        });
    }
    finishSetup(false);
}

void TzjhyxfForm::reject()
{
    // A new bill with lines is not dropped without asking; a stored or taken bill loses nothing.
    const qv::DataSet& lines = OstrelDMForm->ADODS_tmpxfsp;
    // The question stands last in the condition, so it is asked only for a visible new bill with
    // lines. Returning here skips the base call, and the window stays open with its lines.
    if (m_mode == Mode::New && isVisible() && lines.isOpen() && !lines.isEmpty() &&
        !qv::ui::askOkCancel(QStringLiteral("本单尚未结帐，确定放弃本单吗？")))
        return;
    QvDialog::reject();
}

void TzjhyxfForm::keyPressEvent(QKeyEvent* e)
{
    // The goods panel gets Escape first; only when it does not take the key does it go on to the
    // dialog.
    if (e->key() == Qt::Key_Escape && lines->escapePressed()) return;
    QvDialog::keyPressEvent(e);
}

// accept() and reject() both end here, so the panel is hidden and the lines' dataset closed
// whichever way the window ends. reject() therefore has to look at the lines before it calls the
// base.
void TzjhyxfForm::done(int r)
{
    lines->hidePanel();
    OstrelDMForm->ADODS_tmpxfsp.close();
    QvDialog::done(r);
}

// Common start of all three modes; it runs before the window is shown. With editable false the
// amount is locked and the goods panel is reset with the same flag. The payment choice goes back
// to the card, so the choice made for the previous bill does not carry over.
void TzjhyxfForm::prepare(double productRate, const QString& note, double amount, bool editable)
{
    const qv::CurrentMember& m = qv::currentMember();
    noteEdit->setText(note);
    amountEdit->setAmount(amount);
    amountEdit->setEnabled(editable);
    cardRadio->setEnabled(true);
    cardRadio->setChecked(true);
    // openHangBill() turns this button off after calling prepare(), and the same window object may
    // open another kind of bill next.
    hangRadio->setEnabled(true);
    member->showCurrentMember(productRate);
    lines->reset(amount, editable);
    // Name and mode are kept as they were when the window opened; settleNew() puts these copies
    // into the bill.
    m_billName = m.name();
    m_modeName = m.mode();
}

void TzjhyxfForm::reloadLines() { lines->reloadLines(); }

double TzjhyxfForm::runningTotal() const { return lines->total(); }

void TzjhyxfForm::followBrowserTotal(double shownTotal)
{
    // The panel takes the total first and the amount is read back from it, so both fields show the
    // same figure.
    lines->followTotal(shownTotal);
    amountEdit->setAmount(lines->total());
}

void TzjhyxfForm::startNewBill()
{
    const qv::CurrentMember& m = qv::currentMember();
    // Comes before startBill(): without a confirmed member no bill is started.
    if (!qv::ui::currentMemberConfirmed(QStringLiteral("不能增加消费，请选择会员！"))) return;
    try {
        const BillStart s = startBill(mainDb(), m.level());
        // Not final: settleNew() replaces it with the number the settlement returns, and the bill
        // it hands over does not carry this one.
        m_billNo = s.billNo;
        m_rates = s.rates;
        lines->setRates(s.rates);
        prepare(s.rates.product, QString(), 0, true);
        pointsBaseEdit->setText(qv::shortNumber(s.pointsBase));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // Set before the window is shown, because the buttons act by it while the window is open.
    // After a database error this point is not reached, and the window does not open.
    m_mode = Mode::New;
    goodsEdit->setFocus();
    showModal();
}

// Shows the bill with its amount locked; the only thing 收费确定 writes back in this mode is the note.
void TzjhyxfForm::openStoredBill(const QString& billNo)
{
    try {
        const qv::BillForModification b = qv::prepareBillModification(mainDb(), billNo, qv::currentMember().level());
        prepare(b.productDiscount, b.remark, b.amount, false);
        // The base shown is the one in the present points settings, not a value read from the
        // bill.
        pointsBaseEdit->setText(qv::shortNumber(qv::points::loadPointsSettings(mainDb()).base));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    m_billNo = billNo;
    m_mode = Mode::Stored;
    showModal();
}

void TzjhyxfForm::openHangBill(const QString& hangNo)
{
    try {
        const auto t = takeHangBill(mainDb(), hangNo, qv::currentMember().level());
        // Nothing to take back: the window is not opened and the previous mode and number stay.
        if (!t) return;
        prepare(t->productRate, t->note, t->amount, false);
        pointsBaseEdit->setText(qv::shortNumber(qv::points::loadPointsSettings(mainDb()).base));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // A bill taken back cannot be hung again. This has to follow prepare(), which enables the
    // button.
    hangRadio->setEnabled(false);
    m_billNo = hangNo;
    m_mode = Mode::HangTaken;
    showModal();
}

// ---- the search panel

void TzjhyxfForm::findClicked()
{
    if (m_mode == Mode::New) lines->findClicked();
}

void TzjhyxfForm::searchOkClicked() { lines->searchOkClicked(); }
void TzjhyxfForm::searchExitClicked() { lines->searchExitClicked(); }
void TzjhyxfForm::deleteClicked() { lines->deleteClicked(); }

void TzjhyxfForm::browseClicked()
{
    // Lines can be added only to a new bill. The browser works on the same lines, so the grid is
    // reloaded afterwards.
    if (m_mode != Mode::New) return;
    xzxfspForm->browse(this);
    reloadLines();
}

// ---- 收费确定

PayButton TzjhyxfForm::checkedButton() const
{
    // Card is the fallback: it is also the answer when the hang button is checked but disabled.
    if (cashRadio->isChecked()) return PayButton::Cash;
    if (creditRadio->isChecked()) return PayButton::Credit;
    if (jointRadio->isChecked()) return PayButton::Joint;
    if (hangRadio->isChecked() && hangRadio->isEnabled()) return PayButton::Hang;
    return PayButton::Card;
}

// Gathers what the chosen payment needs before anything is settled. An empty result means a
// refusal or a cancelled dialog; the callers then return and leave the window open, so another
// payment can be chosen.
std::optional<PaymentChoice> TzjhyxfForm::collectPayment(double amount, double balance)
{
    PaymentChoice c;
    c.button = checkedButton();
    // Without the reset, cash from an earlier attempt would reach the receipt. For example 100 is
    // confirmed in the cash dialog, the settlement is refused, and the cashier switches to the
    // card: the receipt must not show 100 handed over.
    m_tendered.reset();
    switch (c.button) {
    case PayButton::Card:
        // A Check that holds a value is a refusal; an empty one lets the payment go on.
        if (const qv::Check refused = checkCardBalance(amount, balance)) {
            qv::ui::showRefusal(*refused);
            return std::nullopt;
        }
        break;
    case PayButton::Cash:
        if (!xjjzForm->pay(amount)) return std::nullopt;
        m_tendered = qv::parseNumber(xjjzForm->paidEdit->text());  // printed with the change
        break;
    // Needs no further input, so no dialog is opened.
    case PayButton::Credit:
        break;
    case PayButton::Joint: {
        const auto parts = lhjzForm->pay(amount, balance);
        if (!parts) return std::nullopt;
        c.joint = *parts;
        break;
    }
    case PayButton::Hang: {
        const auto& v = qv::currentMember().values();
        // The dialog starts from the member's details and the note of this window; what it returns
        // goes into the payment.
        const auto entry = gzdForm->hang({v.card, v.name, v.phone, v.address, noteEdit->text()});
        if (!entry) return std::nullopt;
        c.hang = *entry;
        break;
    }
    }
    return c;
}

void TzjhyxfForm::okClicked()
{
    switch (m_mode) {
    case Mode::New: settleNew(); break;
    case Mode::Stored: saveNote(); break;
    case Mode::HangTaken: settleHangBill(); break;
    }
}

// Checks the bill, collects the payment, then settles. A refusal can come before the payment
// dialog or from the settlement itself, and either one, like a cancelled payment, leaves the
// window open with its lines.
void TzjhyxfForm::settleNew()
{
    qv::CurrentMember& m = qv::currentMember();
    // Amount and points base go in as typed; the check returns the amount as a number, which the
    // payment step then uses. The payment stays empty until it has been chosen.
    NewBill bill{m.card(), m_billName, m_modeName, levelLabel->text(), amountEdit->text(), pointsBaseEdit->text(), noteEdit->text(), {}};
    // Ties the refusal's field keys to the widgets, so that a refusal can point at the field
    // concerned.
    const QHash<QString, QWidget*> fields{{billField::amount, amountEdit}, {billField::pointsBase, pointsBaseEdit}};
    Settlement s;
    try {
        const BeforePayment before = checkBeforePayment(mainDb(), bill);
        if (before.refusal) {
            qv::ui::showRefusal(*before.refusal, fields);
            return;
        }
        const auto choice = collectPayment(before.amount, before.balance);
        if (!choice) return;
        bill.payment = *choice;
        s = settleNewBill(mainDb(), bill);
    } catch (const qv::DbError& e) {
        // Rolled back as a whole: the window stays open with its lines for another try.
        qv::ui::showError(e.text());
        return;
    }
    if (s.refusal) {
        qv::ui::showRefusal(*s.refusal, fields);
        return;
    }
    // Read without a test: a settlement without a refusal has to have filled done.
    const SettledBill& done = *s.done;
    m_billNo = done.billNo;
    m.setPoints(done.memberPoints);
    m.setBalance(done.balance);
    // The level is optional in the result; when it is absent the member keeps the present one.
    if (done.level) m.setLevel(*done.level);
    // Has its own try because the bill is already stored: a failed refresh is reported, but the
    // receipt must still come and the window must still close.
    try {
        for (qv::DataSet* ds : {&OstrelDMForm->ADODS_spxx, &OstrelDMForm->ADODS_hyxx})
            if (ds->isOpen()) ds->requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    if (done.payment.hung && cashierFront) cashierFront->reloadHangBills();
    // The receipt is made from the committed rows of the bill.
    qv::ui::showReceipt(done.billNo, false, m_tendered, this);
    if (cashierFront) cashierFront->reloadBills();
    accept();
}

// Settles the hung bill under its own number. Unlike a new bill, there is no check before the
// payment dialog, and no receipt is shown here.
void TzjhyxfForm::settleHangBill()
{
    qv::CurrentMember& m = qv::currentMember();
    HangOutcome o;
    try {
        const auto member = qv::readCardMember(mainDb(), m.card());
        // Text that does not read as an amount falls back to the total of the lines.
        const double amount = billAmount(amountEdit->text()).value_or(lines->total());
        // The balance is read from the database just before paying. A member who is not found
        // counts as balance 0.
        const auto choice = collectPayment(amount, member ? member->balance : 0);
        if (!choice) return;
        // The qualification is needed: inside the class the plain name finds this member function,
        // which takes no arguments.
        o = qv::bill::settleHangBill(mainDb(), {m_billNo, m.card(), amount, noteEdit->text(), *choice});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (o.refusal) {
        qv::ui::showRefusal(*o.refusal);
        return;
    }
    // Neither refused nor done: nothing is updated and the window stays open.
    if (!o.done) return;
    // With no part paid from the card, the current member's balance is left as it is.
    if (o.done->payment.card != 0) m.setBalance(o.done->balance);
    if (cashierFront) {
        cashierFront->reloadHangBills();
        cashierFront->reloadBills();
    }
    accept();
}

// Writes only the note, whatever the payment group shows. After an error the window stays open
// with the typed text.
void TzjhyxfForm::saveNote()
{
    try {
        saveBillNote(mainDb(), m_billNo, noteEdit->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (cashierFront) cashierFront->reloadBills();
    accept();
}
