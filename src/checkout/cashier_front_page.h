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
    // The cleared state: empty search box, note and panel, 到期提醒 chosen, every list empty.
    void openLists() override;

    // Loads the member with this card number into the panel and the lists. byEnter: a missing
    // card number is reported. Returns whether the member was loaded.
    bool loadMember(const QString& card, bool byEnter);
    // Reopens the member's lists after another window changed them (bills with the newest
    // bill's goods, reminders, redemptions, hang bills).
    void reloadBills();
    void reloadReminders();
    void reloadRedemptions();
    void reloadHangBills();

    // Top row
    QLineEdit* Edit1;       // 请输入会员卡号或姓名：
    QPushButton* BitBtn1;   // 查询
    QPushButton* BitBtn37;  // 浏览
    QPushButton* BitBtn2;   // 添加会员
    QPushButton* BitBtn3;   // 清除信息

    // Member panel
    QLabel* LabelCard;       // 会员卡号：
    QLabel* LabelName;       // 会员姓名：
    QLabel* LabelMode;       // 会员优惠方式：
    QLabel* LabelLevel;      // 会员卡等级：
    QLabel* LabelPoints;     // 会员积分：
    QLabel* LabelBalance;    // 卡内余额：
    QLabel* LabelRemaining;  // 卡内剩余次数：
    QLabel* LabelState;      // 会员卡状态：
    QLabel* LabelPhone;      // 联系电话：
    QLabel* LabelAddress;    // 会员联系地址：
    QLabel* LabelOther;      // 其它信息：

    QTabWidget* PageControl2;
    // 消费列表
    QPushButton* BtnAddBill;     // 增加消费
    QPushButton* BtnCountBill;   // 计次消费
    QPushButton* BtnDeleteBill;  // 删除消费
    QPushButton* BtnReturn;      // 会员退货
    DataGrid* DBGrid1;           // 会员消费详细列表 (ADOQ_xfxx)
    DataGrid* DBGrid2;           // 会员消费商品详细列表 (ADOQ_xfspxx)
    QMenu* PopupMenu2;           // the bill list's context menu
    QAction* MenuAddBill;        // 增加消费
    QAction* MenuCountBill;      // 计次消费
    QAction* MenuReturn;         // 会员退货
    QAction* MenuRedeem;         // 兑换商品
    QAction* MenuPrint;          // 打印单据
    // 提醒记录
    QRadioButton* RadioButton1;  // 到期提醒
    QRadioButton* RadioButton2;  // 事件提醒
    QPushButton* BtnAddReminder;     // 增加提醒
    QPushButton* BtnModifyReminder;  // 修改提醒
    QPushButton* BtnDeleteReminder;  // 删除提醒
    DataGrid* DBGrid3;           // ADOQ_xfdqtx or ADODS_tmpgrtx
    // 备注信息
    QPlainTextEdit* Memo1;
    QPushButton* BitBtn12;  // 保存备注
    // 兑换商品
    QPushButton* BtnAddRedeemed;     // 增加商品
    QPushButton* BtnModifyRedeemed;  // 修改商品
    QPushButton* BtnDeleteRedeemed;  // 删除商品
    DataGrid* DBGrid4;               // ADOQ_jfhsp
    // 会员挂帐单
    QPushButton* BtnTakeHangBill;    // 取单
    QPushButton* BtnDeleteHangBill;  // 删除
    DataGrid* DBGrid5;               // ADOQ_gzd

    // The member selection list (ADODS_xfhy) with 确定 and 取消.
    PickList* Panel1;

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
    void RadioButton1Click();
    void RadioButton2Click();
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
};

extern CashierFrontPage* cashierFront;
