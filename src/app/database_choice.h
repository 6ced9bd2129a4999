#pragma once
// Which database the shop's programs work on: the encrypted file data/member.zmd, or the PostgreSQL
// server named in the [database] section of quorvia.conf. Every place that opens the shop's database
// (the program's start, the command-line modes) opens it through here.
#include <QString>

class TOstrelDMForm;

namespace qv {

class DbError;
struct InstallSettings;

// Opens the database the settings choose into the data module: the file (created when missing) or the
// server's database (given the schema when empty). Throws DbError with the provider's own text; a
// [database] section that cannot be used throws its problem and opens nothing.
void openConfiguredDatabase(TOstrelDMForm& dm, const InstallSettings& settings);

// The text of the error box (or the command line's error) when openConfiguredDatabase failed: which
// file or server, a line saying what the failure means where it is known, then the provider's text.
QString openFailureMessage(const InstallSettings& settings, const DbError& e);

// What a server's refusal means for a shop owner (empty when the text is none we know).
QString serverFailureReason(const QString& serverText);

// The database in use, as the login window and 版权信息 show it: "数据文件：<path>" or
// "数据库：服务器 <host>:<port> 数据库 <name>" (never a password). Before a database is open, the one
// the settings in force choose.
QString databaseInUse();

} // namespace qv
