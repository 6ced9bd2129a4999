// Starts the program on a fresh database offscreen, logs in as the super user and writes PNGs
// of the login window and of every page of the main window.
//   quorvia_screenshots [output folder]   (default: ./screenshots)
#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "app/startup.h"
#include "data/clock.h"
#include "widgets/dialog_runner.h"
#include "widgets/messages.h"

#include "app/QvApplication_ui.h"
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

static void settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

static void save(QWidget* w, const QString& file)
{
    settle();
    w->grab().save(file);
    QTextStream(stdout) << file << '\n';
}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QvApplication app(argc, argv);
    qv::ui::prepareApplication(app);
    const QString out = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath();
    QDir().mkpath(out);

    QTemporaryDir home;
    qv::setExeDir(home.path());
    qv::ui::setMessageSink([](const qv::ui::MessageRecord& m) {
        QTextStream(stderr) << "message: " << m.title << ": " << m.text << '\n';
        return false;
    });
    qv::ui::setDialogScript([](QDialog*) { return int(QDialog::Rejected); });
    if (!qv::ui::startProgram(false)) return 1;

    QWidget* splash = createSplash();
    save(splash, out + QStringLiteral("/splash.png"));
    LoginForm->show();
    save(LoginForm, out + QStringLiteral("/login.png"));

    LoginForm->passwordEdit->setText(QStringLiteral("9627"));
    LoginForm->loginButton->click();
    mainForm->showNormal();  // the offscreen screen is small: show the window at a cashier's size
    mainForm->resize(1280, 800);
    for (int mode = 1; mode <= 4; ++mode) {
        mainForm->switchMode(mode);
        save(mainForm, out + QStringLiteral("/mode%1.png").arg(mode));
    }
    // Every page of the main window, as its shaped buttons show it.
    for (int page = 0; page < 9; ++page) {
        mainForm->showPage(page);
        save(mainForm, out + QStringLiteral("/page%1.png").arg(page));
    }
    return 0;
}
