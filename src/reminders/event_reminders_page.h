#pragma once
// Page 3 of the main window (mode 事件提醒): the event reminders due today, all of them, or those of
// a chosen period, with adding, changing and deleting through the reminder window.
#include "app/main_page.h"
#include "reminders/event_reminders.h"

#include <memory>

class DataGrid;
class QLineEdit;
class QPushButton;
class SliceRunner;

class EventRemindersPage : public MainPage {
    Q_OBJECT
public:
    explicit EventRemindersPage(QWidget* parent = nullptr);
    // Today's list, search box emptied (the main window's lists).
    void openLists() override;
    // The same with the due test read in slices between events (while the password is typed).
    void openListsSoon() override;
    void finishLists() override;

    qv::EventListMode listMode() const { return m_mode; }
    // Rebuilds the list in its mode (after the reminder window saved) and shows it.
    void refreshList();
    // Shows 临时事件提醒 as it stands, no search filter.
    void showList();

    void searchClicked();  // 查询: today's list, then the search text
    void allClicked();     // 全部
    void addClicked();     // 添加提醒内容
    void changeClicked();  // 修改提醒内容
    void deleteClicked();  // 删除提醒内容
    void filterClicked();  // 提醒内容过滤

    QLineEdit* searchEdit;       // 输入会员卡号或姓名：
    QPushButton* searchButton;   // 查询
    QPushButton* allButton;      // 全部
    QPushButton* addButton;      // 添加提醒内容
    QPushButton* changeButton;   // 修改提醒内容
    QPushButton* deleteButton;   // 删除提醒内容
    QPushButton* filterButton;   // 提醒内容过滤
    DataGrid* remindersGrid;     // 临时事件提醒 (ADODS_tmpsjtx)
    SliceRunner* runner;         // the reading of openListsSoon

private:
    // Rebuilds the list in a mode; a database error is shown. Returns whether it was rebuilt.
    bool fill(qv::EventListMode mode);
    bool hasRows() const;

    qv::EventListMode m_mode = qv::EventListMode::Today;
    std::unique_ptr<qv::DueEventScan> m_scan;
    int m_written = 0;  // reminders of today's list written so far
};

extern EventRemindersPage* eventRemindersPage;
