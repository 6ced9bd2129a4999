#pragma once
// The INI file named after the executable: section "rurudazo", key "Input" (the input-method name).
#include <QString>

namespace qv {
QString iniPath();  // the executable's path with the extension ".INI"
QString readInputMethodName(const QString& path);
void writeInputMethodName(const QString& path, const QString& name);
} // namespace qv
