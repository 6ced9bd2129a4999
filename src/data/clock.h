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
// The executable's file name without its extension (the INI file and the install settings are named after it).
QString exeBaseName();

// Folder of the database, the INI file and the installation settings, with a trailing separator:
// the executable's folder when it may be written and is not under /usr (a build folder, a portable
// install), otherwise the user's data folder (~/.local/share/Quorvia/ for an installed
// /usr/bin/quorvia), created on first use. Tests that set the executable folder get that folder.
QString dataDir();
// The user's data folder used when the executable's folder is read-only.
QString userDataDir();

} // namespace qv
