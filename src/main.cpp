#include "app/TLoginForm.h"
#include "app/startup.h"

#include "app/QvApplication_ui.h"
#include "members/member_import_command.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // The command-line import runs without windows (and without a display).
    if (argc > 1 && qstrcmp(argv[1], "import-members") == 0) {
        QCoreApplication app(argc, argv);
        return qv::importMembersCommand(app.arguments().mid(2));
    }
    QvApplication app(argc, argv);
    qv::ui::prepareApplication(app);
    if (!qv::ui::startProgram(true)) return 1;
    LoginForm->show();
    return app.exec();
}
