#include "app/TLoginForm.h"
#include "app/startup.h"

#include "app/QvApplication_ui.h"
#include "maintenance/move_commands.h"
#include "members/member_import_command.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // The command-line import runs without windows (and without a display).
    if (argc > 1 && qstrcmp(argv[1], "import-members") == 0) {
        QCoreApplication app(argc, argv);
        return qv::importMembersCommand(app.arguments().mid(2));
    }
    // Moving the shop's data between its file and a server, also without windows.
    if (argc > 1 && (qstrcmp(argv[1], "copy-to-server") == 0 || qstrcmp(argv[1], "copy-to-file") == 0)) {
        QCoreApplication app(argc, argv);
        const QStringList args = app.arguments().mid(2);
        return qstrcmp(argv[1], "copy-to-server") == 0 ? qv::copyToServerCommand(args) : qv::copyToFileCommand(args);
    }
    QvApplication app(argc, argv);
    qv::ui::prepareApplication(app);
    if (!qv::ui::startProgram(true)) return 1;
    LoginForm->show();
    return app.exec();
}
