#pragma once
// The statements are written once, in the file's dialect (bracketed names, ":name" parameters).
// These pure functions turn such a text into what the PostgreSQL server understands.
#include <QString>
#include <QStringList>

namespace qv {

struct ServerStatement {
    QString text;        // the server's text: "name", $n, ilike, coalesce
    QStringList params;  // params[n-1] is the name (without ':') bound to $n
    bool namesRowid = false;  // the statement itself names rowid (else a rowid column is hidden)
};

// Translates one statement: [name] → "name"; :name → $n (the same name twice → the same $n);
// like → ilike (both ignore the case of ASCII letters only); ifnull( → coalesce(; a unary + in
// front of an operand dropped (it only keeps an index out of the file's plan); string literals,
// quoted names and comments are left as they are. "create table" and "create index" get the
// server's form (createTableForServer, and every index ends with rowid so that equal values come
// in table order, as they do in the file).
ServerStatement translateForServer(const QString& sql);

// "create [temp] table [if not exists] [T] ([a] TEXT, [n] INTEGER PRIMARY KEY AUTOINCREMENT, …)"
// → the server's DDL: every declared type becomes its domain (qv_text, qv_money, …) so that a
// result column's kind reads the same from the catalogue; a counter becomes an identity column;
// a last column rowid keeps the insertion order (equal to the counter where there is one).
// Returns an empty text when sql is no such statement.
QString createTableForServer(const QString& sql);

// The domain a declared type is kept in on the server, and back (empty when none).
QString serverDomainOf(const QString& declType);
QString declTypeOfServerType(const QString& typeName);

// The domains the server DDL uses, as statements that create them.
QStringList serverDomainStatements();

// Splits a script into its statements at the semicolons outside literals, names and comments.
QStringList splitStatements(const QString& script);

// The first word of a statement, lower-case ("select", "insert", …), past comments and spaces.
QString firstKeyword(const QString& sql);

} // namespace qv
