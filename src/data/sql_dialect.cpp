#include "data/sql_dialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qv {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Index past the end of a literal, quoted name, bracketed name or comment starting at i; i when
// none starts there.
int skipOpaque(const QString& s, int i)
{
    const int n = int(s.size());
    const QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) { j += 2; continue; }  // '' inside
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('[')) {
        const int e = s.indexOf(QLatin1Char(']'), i + 1);
        return e < 0 ? n : e + 1;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        const int e = s.indexOf(QLatin1Char('\n'), i);
        return e < 0 ? n : e + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        const int e = s.indexOf(QStringLiteral("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    return i;
}

// Words after which a + starts an operand rather than adding to one.
const QSet<QString>& operatorWords()
{
    static const QSet<QString> words{
        QStringLiteral("select"), QStringLiteral("where"), QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
        QStringLiteral("on"), QStringLiteral("when"), QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("by"),
        QStringLiteral("is"), QStringLiteral("like"), QStringLiteral("between"), QStringLiteral("case"), QStringLiteral("having"),
        QStringLiteral("set"), QStringLiteral("values"), QStringLiteral("distinct"), QStringLiteral("all"), QStringLiteral("in"),
        QStringLiteral("limit"), QStringLiteral("offset"), QStringLiteral("return"), QStringLiteral("escape")};
    return words;
}

QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The plain translation, without the DDL forms.
ServerStatement translateTokens(const QString& s)
{
    ServerStatement out;
    QHash<QString, int> numbers;
    const int n = int(s.size());
    out.text.reserve(n + 16);
    bool afterOperand = false;
    for (int i = 0; i < n;) {
        const QChar c = s[i];
        const int end = skipOpaque(s, i);
        if (end != i) {
            if (c == QLatin1Char('[')) {
                out.text += quoted(s.mid(i + 1, end - i - 2));
                afterOperand = true;
            } else {
                out.text += QStringView(s).mid(i, end - i);
                afterOperand = c == QLatin1Char('\'') || c == QLatin1Char('"') ? true : afterOperand;
            }
            i = end;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && isWordChar(s[i + 1])) {
            int e = i + 1;
            while (e < n && isWordChar(s[e])) ++e;
            const QString name = s.mid(i + 1, e - i - 1);
            int number = numbers.value(name, 0);
            if (number == 0) {
                out.params << name;
                number = int(out.params.size());
                numbers.insert(name, number);
            }
            out.text += QLatin1Char('$') + QString::number(number);
            afterOperand = true;
            i = e;
            continue;
        }
        if (isWordStart(c)) {
            int e = i;
            while (e < n && isWordChar(s[e])) ++e;
            const QString word = s.mid(i, e - i);
            const QString lower = word.toLower();
            int next = e;
            while (next < n && s[next].isSpace()) ++next;
            if (lower == QLatin1String("like")) {
                out.text += word.at(0).isUpper() ? QStringLiteral("ILIKE") : QStringLiteral("ilike");
            } else if (lower == QLatin1String("ifnull") && next < n && s[next] == QLatin1Char('(')) {
                out.text += QStringLiteral("coalesce");
            } else {
                if (lower == QLatin1String("rowid")) out.namesRowid = true;
                out.text += word;
            }
            afterOperand = !operatorWords().contains(lower);
            i = e;
            continue;
        }
        if (c.isDigit()) {
            int e = i;
            while (e < n && (s[e].isLetterOrNumber() || s[e] == QLatin1Char('.'))) ++e;
            out.text += QStringView(s).mid(i, e - i);
            afterOperand = true;
            i = e;
            continue;
        }
        if (c == QLatin1Char('+') && !afterOperand) {
            int next = i + 1;
            while (next < n && s[next].isSpace()) ++next;
            // "+[column]": the file's way of keeping an index out of a plan; the server has no use for it.
            if (next < n && (s[next] == QLatin1Char('[') || s[next] == QLatin1Char('"') || isWordStart(s[next]))) {
                i = next;
                continue;
            }
        }
        out.text += c;
        if (!c.isSpace()) afterOperand = c == QLatin1Char(')');
        ++i;
    }
    return out;
}

// The top-level pieces of a list between commas.
QStringList splitTopLevel(const QString& s)
{
    QStringList parts;
    int depth = 0, start = 0;
    for (int i = 0; i < s.size();) {
        const int end = skipOpaque(s, i);
        if (end != i) { i = end; continue; }
        const QChar c = s[i];
        if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')')) --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
        ++i;
    }
    parts << s.mid(start).trimmed();
    return parts;
}

// A name at the start of text: [x], "x" or a plain word. Sets *rest to what follows.
QString leadingName(const QString& text, QString* rest)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (t[0] == QLatin1Char('[') || t[0] == QLatin1Char('"')) {
        const int end = skipOpaque(t, 0);
        *rest = t.mid(end).trimmed();
        QString name = t.mid(1, end - 2);
        if (t[0] == QLatin1Char('"')) name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return name;
    }
    int e = 0;
    while (e < t.size() && isWordChar(t[e])) ++e;
    *rest = t.mid(e).trimmed();
    return t.left(e);
}

struct DomainRow {
    const char* decl;
    const char* domain;
    const char* base;
};
// The declared types of the schema and the domain each is kept in on the server.
const DomainRow kDomains[] = {
    {"TEXT", "qv_text", "text"},
    {"MEMO", "qv_memo", "text"},
    {"INTEGER", "qv_integer", "bigint"},
    {"DOUBLE", "qv_double", "double precision"},
    {"REAL", "qv_money", "double precision"},
    {"DATE", "qv_date", "text"},
    {"DATETIME", "qv_datetime", "text"},
    {"BOOLEAN", "qv_boolean", "integer"},
};

} // namespace

QString serverDomainOf(const QString& declType)
{
    const QString t = declType.trimmed().toUpper();
    for (const DomainRow& d : kDomains)
        if (t == QLatin1String(d.decl)) return QString::fromLatin1(d.domain);
    return {};
}

QString declTypeOfServerType(const QString& typeName)
{
    for (const DomainRow& d : kDomains)
        if (typeName == QLatin1String(d.domain)) return QString::fromLatin1(d.decl);
    // Counters are plain bigint identity columns; a table made without the domains reads by base type.
    if (typeName == QLatin1String("int8") || typeName == QLatin1String("int4") || typeName == QLatin1String("int2"))
        return QStringLiteral("INTEGER");
    if (typeName == QLatin1String("text") || typeName == QLatin1String("varchar")) return QStringLiteral("TEXT");
    if (typeName == QLatin1String("float8") || typeName == QLatin1String("float4")) return QStringLiteral("DOUBLE");
    return {};
}

QStringList serverDomainStatements()
{
    QStringList out;
    for (const DomainRow& d : kDomains)
        out << QStringLiteral("create domain %1 as %2").arg(QLatin1String(d.domain), QLatin1String(d.base));
    return out;
}

QString createTableForServer(const QString& sql)
{
    static const QRegularExpression head(
        QStringLiteral("^\\s*create\\s+(temp\\s+|temporary\\s+)?table\\s+(if\\s+not\\s+exists\\s+)?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(sql);
    if (!m.hasMatch()) return {};
    QString rest;
    const QString table = leadingName(sql.mid(m.capturedEnd()), &rest);
    if (table.isEmpty() || !rest.startsWith(QLatin1Char('(')) || !rest.endsWith(QLatin1Char(')'))) return {};
    QStringList columns;
    QString counter;
    for (const QString& def : splitTopLevel(rest.mid(1, rest.size() - 2))) {
        QString type;
        const QString name = leadingName(def, &type);
        if (name.isEmpty()) return {};
        const QString upper = type.toUpper();
        if (upper.startsWith(QLatin1String("INTEGER")) && upper.contains(QLatin1String("PRIMARY KEY"))) {
            counter = name;
            columns << quoted(name) + QStringLiteral(" bigint generated by default as identity primary key");
            continue;
        }
        const int sp = type.indexOf(QLatin1Char(' '));
        const QString word = sp < 0 ? type : type.left(sp);
        const QString domain = serverDomainOf(word);
        columns << quoted(name) + QLatin1Char(' ') + (domain.isEmpty() ? translateTokens(type).text : domain + type.mid(word.size()));
    }
    // The file's rowid: the counter where there is one, else a number given in insertion order.
    columns << (counter.isEmpty() ? QStringLiteral("rowid bigint generated by default as identity unique")
                                  : QStringLiteral("rowid bigint generated always as (%1) stored unique").arg(quoted(counter)));
    const bool temp = !m.captured(1).isEmpty();
    const bool ifNot = !m.captured(2).isEmpty();
    return QStringLiteral("create %1table %2%3 (%4)")
        .arg(temp ? QStringLiteral("temporary ") : QString(), ifNot ? QStringLiteral("if not exists ") : QString(), quoted(table),
             columns.join(QStringLiteral(", ")));
}

ServerStatement translateForServer(const QString& sql)
{
    if (firstKeyword(sql) == QLatin1String("create")) {
        const QString table = createTableForServer(sql);
        if (!table.isEmpty()) return {table, {}, false};
        static const QRegularExpression index(QStringLiteral("^\\s*create\\s+index\\s"), QRegularExpression::CaseInsensitiveOption);
        if (index.match(sql).hasMatch()) {
            ServerStatement st = translateTokens(sql);
            const int close = int(st.text.lastIndexOf(QLatin1Char(')')));
            // Equal values in table order, as the file's index returns them.
            if (close > 0 && !st.namesRowid) st.text.insert(close, QStringLiteral(",rowid"));
            return st;
        }
    }
    return translateTokens(sql);
}

QStringList splitStatements(const QString& script)
{
    QStringList out;
    int start = 0;
    for (int i = 0; i < script.size();) {
        const int end = skipOpaque(script, i);
        if (end != i) { i = end; continue; }
        if (script[i] == QLatin1Char(';')) {
            const QString st = script.mid(start, i - start).trimmed();
            if (!st.isEmpty()) out << st;
            start = i + 1;
        }
        ++i;
    }
    const QString st = script.mid(start).trimmed();
    if (!st.isEmpty()) out << st;
    return out;
}

QString firstKeyword(const QString& sql)
{
    for (int i = 0; i < sql.size();) {
        const int end = skipOpaque(sql, i);
        const QChar c = sql[i];
        if (end != i && c != QLatin1Char('[') && c != QLatin1Char('\'') && c != QLatin1Char('"')) { i = end; continue; }
        if (c.isSpace() || c == QLatin1Char('(')) { ++i; continue; }
        if (!isWordStart(c)) return {};
        int e = i;
        while (e < sql.size() && isWordChar(sql[e])) ++e;
        return sql.mid(i, e - i).toLower();
    }
    return {};
}

} // namespace qv
