#pragma once
// Page 0 of the main window, the cashier front: member lookup, the member panel of the current
// member and its five lists (bills with their goods, reminders, note, redeemed goods, hang bills).
#include "app/main_page.h"

#include <functional>

class DataGrid;
class PickList;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class CashierFrontPage : public MainPage {
    Q_OBJECT
public:
    explicit CashierFrontPage(QWidget* parent = nullptr);
    // The cleared state: empty search box, note and panel, every list empty; the reminder list
    // keeps its choice (到期提醒 or 事件提醒), 到期提醒 when the window is made.
    void openLists() override;

    // Loads the member with this card number into the panel and the lists. byEnter: a missing
    // card number is reported. Returns whether the member was loaded.
    bool loadMember(const QString& card, bool byEnter);
    // Reopens the member's lists after another window changed them (bills with the newest
    // bill's goods, reminders, redemptions, hang bills).
    void reloadBills();
    // After a bill was stored: the main window's goods and member lists show the new stock and
    // balances, the bill list the new bill with its goods.
    void reloadAfterBill();
    void reloadReminders();
    // The card box takes the focus with its text selected, so that the next scan replaces it:
    // after login, after each lookup and after each bill, count use, return or taken hang bill.
    void focusCardBox();
    // Showing the page by its mode or shaped button puts the focus in the card box.
    void activate() override { focusCardBox(); }
    // F5: the hang-bill list with the focus on its current row; pressed again there, 取单.
    void hangBillsKey();
    void reloadRedemptions();
    void reloadHangBills();

    // Top row
    QLineEdit* cardEdit;
    QPushButton* searchButton;
    QPushButton* browseButton;
    QPushButton* addMemberButton;
    QPushButton* clearButton;

    // Member panel
    QLabel* cardLabel;
    QLabel* nameLabel;
    QLabel* modeLabel;
    QLabel* levelLabel;
    QLabel* pointsLabel;
    QLabel* balanceLabel;
    QLabel* remainingLabel;
    QLabel* stateLabel;
    QLabel* phoneLabel;
    QLabel* addressLabel;
    QLabel* otherLabel;

    QTabWidget* detailsTab;
    // 消费列表
    QPushButton* addBillButton;
    QPushButton* countBillButton;
    QPushButton* deleteBillButton;
    QPushButton* returnButton;
    DataGrid* billsGrid;  // ADOQ_xfxx
    DataGrid* billGoodsGrid;  // ADOQ_xfspxx
    QMenu* billsMenu;
    QAction* addBillAction;
    QAction* countBillAction;
    QAction* returnAction;
    QAction* redeemAction;
    QAction* printAction;
    QAction* takeHangBillAction;  // F5
    // 提醒记录
    QRadioButton* dueRadio;
    QRadioButton* eventRadio;
    QPushButton* addReminderButton;
    QPushButton* modifyReminderButton;
    QPushButton* deleteReminderButton;
    DataGrid* remindersGrid;  // ADOQ_xfdqtx or ADODS_tmpgrtx
    // 备注信息
    QPlainTextEdit* noteEdit;
    QPushButton* saveNoteButton;
    // 兑换商品
    QPushButton* addRedeemedButton;
    QPushButton* modifyRedeemedButton;
    QPushButton* deleteRedeemedButton;
    DataGrid* redeemedGrid;  // ADOQ_jfhsp
    // 会员挂帐单
    QPushButton* takeHangBillButton;
    QPushButton* deleteHangBillButton;
    DataGrid* hangBillsGrid;  // ADOQ_gzd

    // The member selection list (ADODS_xfhy) with 确定 and 取消.
    PickList* selectionList;

    // The event-reminder window opens here for the current member (adding) or the selected row
    // of 临时个人提醒 (modifying); set by the window that edits event reminders.
    std::function<void(const QString& card)> addEventReminder;
    std::function<void(int id)> modifyEventReminder;

    void Edit1KeyPress();
    void BitBtn1Click();
    void BitBtn37Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn3Click();
    void BitBtn12Click();
    void BitBtn2Click();
    void DBGrid1CellClick();
    void dueRemindersChosen();
    void eventRemindersChosen();
    void AddReminderClick();
    void ModifyReminderClick();
    void DeleteReminderClick();

private:
    void showPanel();
    void openSelection(bool filtered);
    void closeSelection();
    // The member-dependent lists for a card number (the current one, or one no member has).
    void openMemberLists(const QString& card);
    void openGoodsOfCurrentBill();
    void showReminders(const QString& card);

    QWidget* m_hangTab = nullptr;
};

extern CashierFrontPage* cashierFront;
