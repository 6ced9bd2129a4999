/*
 * Wraps Qt's event delivery so that an exception leaving a handler becomes a message box and the
 * event counts as not handled.
 */
#include "app/QvApplication_ui.h"

#include "data/db.h"
#include "widgets/messages.h"

QvApplication::QvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QvApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    } catch (const std::exception& e) {
        qv::ui::showError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
