/*
 * Passes the refusal to the message helper its error flag picks, and only afterwards looks up and
 * focuses the field.
 */
#include "widgets/refusal_ui.h"

#include "widgets/messages.h"

#include <QLineEdit>
#include <QWidget>

namespace qv::ui {

void showRefusal(const Refusal& r, const QHash<QString, QWidget*>& fields)
{
    if (r.error) showError(r.message);
    else showNotice(r.message);
    if (QWidget* w = fields.value(r.field)) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
}

} // namespace qv::ui
