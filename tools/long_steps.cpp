// Times the steps of the program that can take long on a large database, as the operator starts
// them, and tells for each whether a progress window came up and above which window.
//   quorvia_long_steps <database.zmd> [--skip-maintenance] [--only-maintenance] [--skip-export] [--screenshots <folder>]
// The file is copied into a temporary program folder first; it is never changed. With a display
// (QT_QPA_PLATFORM=xcb under a window manager) --screenshots saves the whole screen 1.5 s into
// each step that is still running then.
#include "app/QvApplication_ui.h"
#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "app/startup.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "maintenance/TbackupForm.h"
#include "maintenance/TrestoreForm.h"
#include "maintenance/TsjqlForm.h"
#include "maintenance/TsjysForm.h"
#include "members/hierarchy_page.h"
#include "members/member_import_ui.h"
#include "reports/stats_dialog_ui.h"
#include "reports/ThyxftjForm.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_runner.h"
#include "widgets/edits.h"
#include "widgets/messages.h"
#include "widgets/progress_window.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>

namespace {
QTextStream out(stdout);

// Every progress window that shows, with the window it was put above.
struct Watch : QObject {
    // Filled by the filter while a step runs. timed() empties it before each step and prints it
    // afterwards.
    QStringList shown;
    // Installed on the application, so it sees the events of the program's widgets before they do.
    // Returning false lets each event go on, so watching does not change how a window behaves.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* p = qobject_cast<ProgressWindow*>(o)) {
                QWidget* over = p->parentWidget();
                shown << p->captionLabel->text() + QStringLiteral(" over ") + (over ? over->objectName() : QStringLiteral("nothing")) +
                             (p->isModal() ? QStringLiteral(", modal") : QString());
            }
        return false;
    }
} watch;

// Text of the latest message, set by the sink in main. A step with several messages shows the last
// one.
QString lastMessage;
QString shotsFolder;

// Makes a step's title usable as a file name: "hierarchy, first visit" becomes
// "hierarchy__first_visit". A slash left in would be taken for a folder.
QString fileNameOf(QString what)
{
    for (const QChar c : QStringLiteral(" ,()/")) what.replace(c, QLatin1Char('_'));
    return what;
}

// Runs the step in this thread and measures until it returns, including any dialog or event loop
// inside it. The line printed joins the time with what the watch and the message sink gathered
// meanwhile.
void timed(const QString& what, const std::function<void()>& step)
{
    watch.shown.clear();
    lastMessage.clear();
    QElapsedTimer t;
    t.start();
    QTimer shot;
    if (!shotsFolder.isEmpty()) {
        // Fires only if the step handles events after 1.5 s. The timer is a local, so a shorter
        // step ends it before any picture is taken.
        shot.setSingleShot(true);
        QObject::connect(&shot, &QTimer::timeout, [what] {
            const QString file = shotsFolder + QLatin1Char('/') + fileNameOf(what) + QStringLiteral(".png");
            QGuiApplication::primaryScreen()->grabWindow(0).save(file);
            out << "screenshot " << file << Qt::endl;
        });
        shot.start(1500);
    }
    step();
    const double s = t.elapsed() / 1000.0;
    // The negative width pads the title on the right to 36 characters, which keeps the times in
    // one column.
    out << QStringLiteral("%1  %2 s").arg(what, -36).arg(s, 0, 'f', 2);
    out << (watch.shown.isEmpty() ? QStringLiteral("  no progress window") : QStringLiteral("  progress: ") + watch.shown.join(QStringLiteral("; ")));
    if (!lastMessage.isEmpty()) out << QStringLiteral("  [") << lastMessage.left(40) << ']';
    out << Qt::endl;
}

// Opens a dialog as the operator does, runs what is given inside it, closes it.
void inside(QDialog* d, const std::function<void()>& action)
{
    // Takes the place of the operator when runModal opens the dialog. Any other dialog that opens
    // during the action is rejected, unless the action sets a script of its own, as the line
    // export does.
    qv::ui::setDialogScript([d, action](QDialog* shown) {
        if (shown != d) return int(QDialog::Rejected);
        shown->show();
        action();
        const int r = shown->result();
        shown->hide();
        return r;
    });
    qv::ui::runModal(d);
}
} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which chooses its platform when it is constructed.
    // A platform set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QvApplication app(argc, argv);
    qv::ui::prepareApplication(app);
    if (argc < 2) {
        QTextStream(stderr) << "usage: quorvia_long_steps <database.zmd> [--skip-maintenance]\n";
        return 2;
    }
    const QStringList args = app.arguments();
    const bool maintenance = !args.contains(QStringLiteral("--skip-maintenance"));
    const bool others = !args.contains(QStringLiteral("--only-maintenance"));
    const bool exporting = !args.contains(QStringLiteral("--skip-export"));
    // The option counts only when a value follows it. The path is made absolute, so a later change
    // of the working folder cannot move the pictures.
    if (const int i = args.indexOf(QStringLiteral("--screenshots")); i > 0 && i + 1 < args.size()) {
        shotsFolder = QDir(args[i + 1]).absolutePath();
        QDir().mkpath(shotsFolder);
    }
    QTemporaryDir home;
    QDir().mkpath(home.path() + QStringLiteral("/data"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), home.path() + QStringLiteral("/data/member.zmd"))) {
        QTextStream(stderr) << "cannot copy " << argv[1] << '\n';
        return 1;
    }
    // Points the program at the copy, so it has to come before startProgram.
    qv::setExeDir(home.path());
    qv::ui::setMessageSink([](const qv::ui::MessageRecord& m) {
        lastMessage = m.text;
        return true;
    });
    // The default answer: no dialog waits for an operator who is not there.
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });
    app.installEventFilter(&watch);
    if (!qv::ui::startProgram(false)) return 1;
    LoginForm->show();
    LoginForm->passwordEdit->setText(qv::installSettings().initialSuperPassword);
    LoginForm->loginButton->click();
    // Handles what the login has queued, so that it is not counted in the first timed step.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();

    if (others) {
    timed(QStringLiteral("hierarchy, first visit"), [] {
        mainForm->switchMode(2);
        mainForm->pageButtonClicked(1);
    });

    // Every statistics window over the whole two years, each of its queries in turn.
    const QString from = qv::today().addYears(-2).toString(QStringLiteral("yyyy-MM-dd"));
    // The list includes hidden windows, so the statistics windows are found without being opened
    // first.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* stats = qobject_cast<StatsDialog*>(w);
        if (!stats) continue;
        timed(stats->windowTitle() + QStringLiteral(", opening"), [stats] { stats->prime(); });
        // Only start dates go back two years. A field whose name ends in 至 (until) keeps its end
        // date.
        for (DateEdit* e : stats->findChildren<DateEdit*>())
            if (!e->accessibleName().endsWith(QStringLiteral("至"))) e->setText(from);
        // A list left unchosen (the chart's grouping) gets its second entry (by birth year).
        for (QComboBox* c : stats->findChildren<QComboBox*>())
            if (c->currentIndex() < 0 && c->count() > 0) c->setCurrentIndex(qMin(1, c->count() - 1));
        inside(stats, [stats] {
            for (QPushButton* b : stats->findChildren<QPushButton*>()) {
                if (b->text() != QStringLiteral("查询") && b->text() != QStringLiteral("统计")) continue;
                QWidget* page = b->parentWidget();
                // A window can have several buttons with the same caption, so the button's
                // position among all buttons of the window tells the lines apart.
                timed(stats->windowTitle() + QStringLiteral(" ") + b->text() + QStringLiteral(" (") +
                          QString::number(stats->findChildren<QPushButton*>().indexOf(b)) + QStringLiteral(")"),
                      [b] { b->click(); });
                Q_UNUSED(page);
            }
        });
    }

    if (exporting) {
    // The member list exported as a workbook.
    const QString membersFile = home.path() + QStringLiteral("/members.xlsx");
    // Answers the file dialog without showing it: the name is selected and the dialog counts as
    // accepted. Everything else is rejected.
    qv::ui::setDialogScript([&](QDialog* d) {
        if (auto* f = qobject_cast<QFileDialog*>(d)) {
            f->selectFile(membersFile);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    timed(QStringLiteral("export of the member list"), [] { qv::ui::exportMemberList(mainForm, QString()); });
    // The longest export: every bill line of two years.
    const QString xlsx = home.path() + QStringLiteral("/lines.xlsx");
    inside(hyxftjForm, [&] {
        hyxftjForm->pagesTab->setCurrentIndex(1);
        // Replaces the script of inside() while its action runs, since that one would reject the
        // file dialog and the export would have no file name.
        qv::ui::setDialogScript([&](QDialog* d) {
            if (auto* f = qobject_cast<QFileDialog*>(d)) {
                f->selectFile(xlsx);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        // The row count is printed beside the time, so runs on different databases can be
        // compared.
        out << "rows in 会员消费明细: " << OstrelDMForm->ADOQ_hyxfmx.recordCount() << Qt::endl;
        timed(QStringLiteral("export 会员消费明细 to Excel"), [] { hyxftjForm->lineButtons.exportButton->click(); });
    });
    out << "workbook: " << QFileInfo(xlsx).size() / 1024 << " KB" << Qt::endl;
    }
    }

    // The steps that work on the whole database come last, with the clearing at the end, so the
    // queries and exports above still find the full data.
    if (!maintenance) return 0;
    const QString backupDir = home.path() + QStringLiteral("/backup");
    QDir().mkpath(backupDir);
    backupForm->folderEdit->setText(backupDir);
    inside(backupForm, [] { timed(QStringLiteral("backup"), [] { backupForm->backupButton->click(); }); });
    // Reads from the folder given to the backup above, so the backup must run first.
    restoreForm->fileEdit->setText(backupDir + QStringLiteral("/member.zmb"));
    inside(restoreForm, [] { timed(QStringLiteral("restore"), [] { restoreForm->restoreButton->click(); }); });
    inside(sjysForm, [] { timed(QStringLiteral("compaction"), [] { sjysForm->startButton->click(); }); });
    inside(sjqlForm, [] { timed(QStringLiteral("data clearing"), [] { sjqlForm->startButton->click(); }); });
    return 0;
}
