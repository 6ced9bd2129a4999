#include "app/integrity_check_ui.h"

#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "app/exit_copy.h"
#include "app/rights_ui.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "data/integrity.h"
#include "maintenance/TrestoreForm.h"
#include "maintenance/backup_restore.h"
#include "reminders/TmrtxForm.h"
#include "widgets/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace qv::ui {

namespace {
// Holds the check under way; lives as long as the application.
class IntegrityWatcher : public QObject {
public:
    explicit IntegrityWatcher(QObject* parent) : QObject(parent) {}
    ~IntegrityWatcher() override { drop(); }

    void start()
    {
        drop();
        m_waiting = true;
        waitForReminders(m_run);
    }
    void drop()
    {
        ++m_run;
        m_waiting = false;
        m_check.reset();  // cancels it and waits for its thread
    }
    bool running() const { return m_waiting || m_check; }

private:
    void waitForReminders(quint64 run)
    {
        if (run != m_run) return;
        if (mrtxForm && mrtxForm->busy()) {
            QTimer::singleShot(100, this, [this, run] { waitForReminders(run); });
            return;
        }
        m_waiting = false;
        // The check reads a copy of the file; a server looks after its own pages.
        if (!OstrelDMForm || !mainDb().isOpen() || mainDb().isServer()) return;
        // done runs in the check's thread; the outcome is handled in the program's own (the thread
        // is joined before this object goes).
        m_check = std::make_unique<IntegrityCheck>(mainDb().path(), mainDb().key(), QDir::tempPath(), [this, run] {
            QMetaObject::invokeMethod(this, [this, run] { finished(run); }, Qt::QueuedConnection);
        });
    }
    void finished(quint64 run)
    {
        if (run != m_run || !m_check || !m_check->finished()) return;
        const IntegrityReport r = m_check->report();
        const QString file = m_check->path();
        m_check.reset();
        handleIntegrityReport(r, file);
    }

    std::unique_ptr<IntegrityCheck> m_check;
    quint64 m_run = 0;  // one more at each start and drop
    bool m_waiting = false;
};

IntegrityWatcher* watcher(bool create)
{
    static QPointer<IntegrityWatcher> w;
    if (!w && create && QCoreApplication::instance()) {
        w = new IntegrityWatcher(QCoreApplication::instance());
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, w, [] { cancelIntegrityCheck(); });
    }
    return w;
}

// Leaves without writing anything more: no exit copy either, so that the day's copy (made while the
// file was still sound, perhaps) is not replaced by a damaged one.
void leave()
{
    if (mainForm) mainForm->hide();
    if (OstrelDMForm) OstrelDMForm->closeDatabase();
    if (LoginForm) LoginForm->closeForExit();
}
} // namespace

void startIntegrityCheck()
{
    if (IntegrityWatcher* w = watcher(true)) w->start();
}

void cancelIntegrityCheck()
{
    if (IntegrityWatcher* w = watcher(false)) w->drop();
}

bool integrityCheckRunning()
{
    const IntegrityWatcher* w = watcher(false);
    return w && w->running();
}

QString damageMessage(const QString& file, const QStringList& problems)
{
    QStringList found = problems.mid(0, 3);
    if (problems.size() > 3) found << QStringLiteral("……（另有 %1 条）").arg(problems.size() - 3);
    return QStringLiteral("数据库文件已损坏：%1\n检查结果：\n%2\n\n"
                          "为免损坏扩大，本程序不再写入任何数据。\n"
                          "请选择“数据恢复”，用最近一份完好的副本恢复数据：\n"
                          "数据备份的文件在 %3（或备份时选择的文件夹）；\n"
                          "每次退出时保存的副本在 %4（文件名为 member 加年月日，如 %5）。\n"
                          "恢复完成后本程序退出，请重新启动，并补录副本日期之后的营业数据。\n"
                          "选择“退出系统”则直接退出，不写入数据，也不保存退出副本。")
        .arg(QDir::toNativeSeparators(file), found.join(QLatin1Char('\n')), defaultBackupFolder(),
             QDir::toNativeSeparators(installSettings().effectiveExitCopyFolder()), exitCopyName(today()));
}

void handleIntegrityReport(const IntegrityReport& r, const QString& file)
{
    if (r.outcome == IntegrityReport::Outcome::Intact) return;
    if (r.outcome == IntegrityReport::Outcome::NotChecked) {
        if (!r.note.isEmpty()) qWarning("数据检查未完成：%s", qPrintable(r.note));
        return;
    }
    qWarning("数据库文件已损坏：%s：%s", qPrintable(file), qPrintable(r.problems.value(0)));
    // Nothing more is written in the background while the choice is open.
    if (mrtxForm) mrtxForm->cancelReading();
    const QString text = damageMessage(file, r.problems);
    while (askChoice(text, QStringLiteral("数据恢复"), QStringLiteral("退出系统"))) {
        if (!checkRight(QStringLiteral("数据恢复"))) continue;
        if (restoreForm && restoreForm->openWindow() == QDialog::Accepted) break;
    }
    leave();
}

} // namespace qv::ui
