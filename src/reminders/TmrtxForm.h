#pragma once
// 每日提醒: today's due dates and today's reminders, shown right after login while daily
// reminders are on and something is due.
#include "reminders/daily_reminders.h"
#include "widgets/dialog_base.h"

#include <memory>
#include <optional>

class DataGrid;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class SliceRunner;
namespace qv {
class DbError;
}

class TmrtxForm : public QvDialog {
    Q_OBJECT
public:
    explicit TmrtxForm(QWidget* parent = nullptr);

    // The last step of a login: rebuilds 每日提醒 and shows the window when anything is due.
    // Returns what the generation found (nothing generated when daily reminders are off or the
    // database failed; the error is shown).
    qv::DailyReminders runAfterLogin();
    // The same, with the reading spread over idle turns of the event loop so that the main window
    // answers meanwhile; the window comes when the reading is done. finishNow completes it at once.
    void startAfterLogin();
    void finishNow();
    // Whether the day's reminders are still being read, or their window is still to come.
    bool busy() const;
    // Drops a reading under way (the database was opened again: restore, compaction).
    void cancelReading();

    // 关闭: stores "每次软件启动显示本窗口" as the daily-reminder setting and closes.
    void closeClicked();

    QLabel* picture;            // blinks every 600 ms while the window is open
    QTabWidget* pages;          // 到期提醒 / 事件提醒
    DataGrid* dueGrid;          // ADOQ_mrdqtx
    DataGrid* eventGrid;        // ADODS_mrtx
    QLabel* skippedLabel;       // event reminders that could not be read, by 编号
    QCheckBox* showAgainCheck;  // 每次软件启动显示本窗口
    QPushButton* closeButton;   // 关闭
    QTimer* blinkTimer;
    SliceRunner* runner;        // the reading of startAfterLogin

protected:
    void done(int r) override;
    void showEvent(QShowEvent* e) override;

private:
    void closeLists();
    // Shows the window for what was generated, when anything is due or was skipped.
    qv::DailyReminders present(const qv::DailyReminders& r);
    void fail(const qv::DbError& e);

    void presentWritten();

    std::unique_ptr<qv::DailyReminderRun> m_run;
    std::optional<qv::DailyReminders> m_written;  // written, its window still to come
};

extern TmrtxForm* mrtxForm;
