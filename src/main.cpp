#include "app/TLoginForm.h"
#include "app/startup.h"

#include "app/QvApplication_ui.h"

int main(int argc, char** argv)
{
    QvApplication app(argc, argv);
    qv::ui::prepareApplication(app);
    if (!qv::ui::startProgram(true)) return 1;
    LoginForm->show();
    return app.exec();
}
