#include "app/TLoginForm.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::ui::prepareApplication(app);
    if (!qv::ui::startProgram(true)) return 1;
    LoginForm->show();
    return app.exec();
}
