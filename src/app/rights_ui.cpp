#include "app/rights_ui.h"

#include "app/operators.h"
#include "app/session.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

namespace qv::ui {

bool checkRight(const QString& function)
{
    bool granted = false;
    try {
        granted = qv::operatorHasRight(mainDb(), qv::currentOperator(), function);
    } catch (const qv::DbError& e) {
        // A right that cannot be read is not granted: the provider's text, and the action stops.
        showError(e.text());
        return false;
    }
    if (granted) return true;
    showError(qv::rightRefusal(function));
    return false;
}

} // namespace qv::ui
