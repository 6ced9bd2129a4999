#pragma once
#include <QString>

namespace qv::ui {
// The rights check every guarded action runs first: false after showing the refusal.
bool checkRight(const QString& function);
}
