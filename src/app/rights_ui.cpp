#include "app/rights_ui.h"

#include "app/operators.h"
#include "app/session.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

namespace qv::ui {

bool checkRight(const QString& function)
{
    if (qv::operatorHasRight(mainDb(), qv::currentOperator(), function)) return true;
    showError(qv::rightRefusal(function));
    return false;
}

} // namespace qv::ui
