#pragma once
#include <QString>

namespace qv::ui {
// The rights check every guarded action runs first: false after showing the refusal (or the
// database error when the right cannot be read).
bool checkRight(const QString& function);
}
