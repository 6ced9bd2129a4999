#pragma once
// "Today", "now" and the executable folder come from here, so tests can set them.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace qv {

QDate today();
QDateTime now();
// Tests fix the moment; an invalid value goes back to the system clock.
void setFixedNow(const QDateTime& t);

// Folder of the running executable, with a trailing separator.
QString exeDir();
void setExeDir(const QString& dir);
// The executable's path without its extension (the INI file and the install settings are named after it).
QString exeBaseName();

} // namespace qv
