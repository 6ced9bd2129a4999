#pragma once
// 添加提醒内容: one event reminder of a member, of any kind, added or changed. Opened by the event
// reminder page and by the cashier front's reminder list, which prepare it first.
#include "reminders/event_reminders.h"
#include "widgets/dialog_base.h"

class DateEdit;
class PickList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class TtxnrForm : public QvDialog {
    Q_OBJECT
public:
    // Sets the cashier front's event-reminder hooks; the destructor takes them back.
    explicit TtxnrForm(QWidget* parent = nullptr);
    ~TtxnrForm() override;

    // A new reminder from the event page: no member chosen, member search open, kind 1:一次性,
    // status 1:未联系, today's date and day lists.
    void prepareAdd(qv::EventListMode mode);
    // A new reminder for the cashier front's member: the member fixed, the search hidden.
    void prepareAddFor(const QString& card, const QString& name);
    // The stored reminder with that 编号, its kind's controls filled. The cashier front's member is
    // fixed. A database error is shown and gives false.
    bool prepareChange(int id, qv::ReminderCaller caller, qv::EventListMode mode = qv::EventListMode::Today);

    // Shows the controls of a kind (1–5) and titles the group.
    void showKind(int kind);

    bool adding() const { return m_adding; }
    const QString& card() const { return m_card; }

    QLineEdit* searchEdit;        // 请输入会员卡号或姓名：
    QPushButton* searchButton;    // 查询
    QLabel* cardValue;            // 会员卡号：
    QLabel* nameValue;            // 会员姓名：
    QComboBox* statusCombo;       // 提醒状态：
    QComboBox* kindCombo;         // 提醒方式：
    QGroupBox* momentGroup;       // 一次性提醒 / 每周提醒 / 每月提醒 / 每年提醒 / 生日提醒
    QStackedWidget* momentPages;  // one page per kind
    DateEdit* dateEdit;           // 提醒时间： … 日提醒会员
    QCheckBox* weekdayChecks[7];  // 星期一 … 星期日
    QComboBox* monthDayCombo;     // 每月的 … 号提醒会员
    QComboBox* monthCombo;        // 每年的 … 月
    QComboBox* yearDayCombo;      // … 号提醒会员
    QLineEdit* contentEdit;       // 提醒内容：
    QLineEdit* resultEdit;        // 联系结果：
    QPushButton* saveButton;      // 保存
    QPushButton* quitButton;      // 退出
    PickList* memberList;         // ADODS_txhy with 确定 and 取消

    void kindChosen(int index);
    void searchClicked();
    void memberPicked();
    void memberCancelled();
    void saveClicked();

protected:
    void done(int r) override;

private:
    // The state every prepare starts from.
    void reset(const QDate& today);
    void setMemberSearch(bool on);
    void closeMemberList();
    qv::EventMoment moment() const;

    QLabel* m_searchCaption;
    bool m_adding = true;
    int m_id = 0;
    qv::EventListMode m_mode = qv::EventListMode::Today;
    qv::ReminderCaller m_caller = qv::ReminderCaller::EventPage;
    QString m_card, m_name;
    QString m_keptFormat, m_keptTime;
};

extern TtxnrForm* txnrForm;
