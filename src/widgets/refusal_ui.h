#pragma once
// Shows a rule's refusal with its icon and puts the focus on the field it names.
#include "data/refusal.h"

#include <QHash>

class QWidget;

namespace qv::ui {
// fields maps the rule's field keys to the window's controls; an unknown key focuses nothing.
void showRefusal(const Refusal& r, const QHash<QString, QWidget*>& fields = {});
}
