#include "data/sql_dialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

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
            static const QRegularExpression digits(QStringLiteral("^\\d+$"));
            const QString inside = s.mid(i + 1, end - i - 2);
            if (c == QLatin1Char('[') && out.text.endsWith(QLatin1Char(')')) && digits.match(inside).hasMatch()) {
                // "(array_agg(…))[1]": a subscript of an array the server's own statement forms.
                out.text += QStringView(s).mid(i, end - i);
                afterOperand = true;
            } else if (c == QLatin1Char('[')) {
                out.text += quoted(inside);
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
            // The word after this one, lower-case.
            auto wordAt = [&](int at, int* wordEnd) {
                int b = at;
                while (b < n && s[b].isSpace()) ++b;
                int x = b;
                while (x < n && isWordChar(s[x])) ++x;
                *wordEnd = x;
                return s.mid(b, x - b).toLower();
            };
            if (lower == QLatin1String("like")) {
                out.text += word.at(0).isUpper() ? QStringLiteral("ILIKE") : QStringLiteral("ilike");
            } else if (lower == QLatin1String("is")) {
                // "a IS b" compares nulls as equal values: the server's "is not distinct from".
                int e1 = 0, e2 = 0;
                const QString w1 = wordAt(e, &e1);
                const QString w2 = w1 == QLatin1String("not") ? wordAt(e1, &e2) : QString();
                const auto plain = [](const QString& w) {
                    return w == QLatin1String("null") || w == QLatin1String("true") || w == QLatin1String("false") ||
                           w == QLatin1String("distinct");
                };
                if (w1 == QLatin1String("not") && !plain(w2)) {
                    out.text += QStringLiteral("is distinct from");
                    e = e1;
                } else if (w1 != QLatin1String("not") && !plain(w1)) {
                    out.text += QStringLiteral("is not distinct from");
                } else {
                    out.text += word;
                }
                afterOperand = false;
                i = e;
                continue;
            } else if ((lower == QLatin1String("temp") || lower == QLatin1String("main")) && e < n && s[e] == QLatin1Char('.')) {
                // The file's schema names: this connection's temporary tables, the database's own.
                out.text += lower == QLatin1String("temp") ? QStringLiteral("pg_temp") : QStringLiteral("public");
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

// One word or mark of a translated statement, with the depth of parentheses it stands at.
struct Token {
    QString word;  // lower-case word, or the mark itself ("(", ")", ",")
    int pos = 0;
    int end = 0;
    int depth = 0;
};

QVector<Token> tokens(const QString& s)
{
    QVector<Token> out;
    int depth = 0;
    for (int i = 0; i < s.size();) {
        const int end = skipOpaque(s, i);
        if (end != i) {
            out.append({QStringLiteral("\""), i, end, depth});  // a name or literal
            i = end;
            continue;
        }
        const QChar c = s[i];
        if (isWordStart(c) || c == QLatin1Char('$') || c.isDigit()) {
            int e = i + 1;
            while (e < s.size() && isWordChar(s[e])) ++e;
            out.append({s.mid(i, e - i).toLower(), i, e, depth});
            i = e;
            continue;
        }
        if (c == QLatin1Char(')')) --depth;
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) out.append({QString(c), i, i + 1, depth});
        if (c == QLatin1Char('(')) ++depth;
        ++i;
    }
    return out;
}

// The file returns the rows of a plain select in the order of the table it reads first where
// nothing else orders them (and equal values of an order in that table's order): so does the
// server, by that table's rowid (named by its alias when the select reads several tables).
QString addTableOrder(const QString& text)
{
    static const QSet<QString> aggregates{QStringLiteral("count"), QStringLiteral("sum"), QStringLiteral("min"), QStringLiteral("max"),
                                          QStringLiteral("avg"), QStringLiteral("total"), QStringLiteral("group_concat"),
                                          QStringLiteral("string_agg"), QStringLiteral("array_agg")};
    static const QSet<QString> refuse{QStringLiteral("distinct"), QStringLiteral("group"), QStringLiteral("having"), QStringLiteral("union"),
                                      QStringLiteral("intersect"), QStringLiteral("except"), QStringLiteral("returning"),
                                      QStringLiteral("for")};
    static const QSet<QString> afterTable{QStringLiteral("where"), QStringLiteral("order"), QStringLiteral("limit"), QStringLiteral("offset"),
                                          QStringLiteral("join"), QStringLiteral("left"), QStringLiteral("inner"), QStringLiteral("cross"),
                                          QStringLiteral("on"), QStringLiteral(",")};
    const QVector<Token> t = tokens(text);
    QVector<QPair<qint64, QString>> inserts;
    for (int k = 0; k < t.size(); ++k) {
        if (t[k].word != QLatin1String("select")) continue;
        // A select inside exists (…) or in (…) needs no order.
        if (k >= 2 && t[k - 1].word == QLatin1String("(") && (t[k - 2].word == QLatin1String("exists") || t[k - 2].word == QLatin1String("in")))
            continue;
        const int depth = t[k].depth;
        int from = -1, order = -1, limit = -1, endPos = int(text.size());
        bool ok = true, several = false, anyAsc = false, anyDesc = false;
        int j = k + 1;
        for (; j < t.size(); ++j) {
            const Token& x = t[j];
            if (x.depth < depth) { endPos = x.pos; break; }  // the parenthesis around this select
            // The statement orders by rowid itself: its order stands as it is.
            if (x.word == QLatin1String("rowid") && order >= 0 && limit < 0) ok = false;
            if (x.depth != depth) continue;
            if (x.word == QLatin1String("select")) { ok = false; break; }
            if (refuse.contains(x.word)) ok = false;
            if (from < 0 && aggregates.contains(x.word) && j + 1 < t.size() && t[j + 1].word == QLatin1String("(")) ok = false;
            if (x.word == QLatin1String("from") && from < 0) {
                from = j;
                if (j + 1 >= t.size() || t[j + 1].word == QLatin1String("(")) ok = false;
            } else if (from >= 0 && order < 0 && limit < 0 && (x.word == QLatin1String(",") || x.word == QLatin1String("join"))) {
                // a comma after from and before where, or a join: several tables
                bool whereSeen = false;
                for (int w = from; w < j; ++w) whereSeen = whereSeen || (t[w].depth == depth && t[w].word == QLatin1String("where"));
                if (!whereSeen) several = true;
            } else if (x.word == QLatin1String("order") && order < 0) {
                order = j;
            } else if ((x.word == QLatin1String("limit") || x.word == QLatin1String("offset")) && limit < 0) {
                limit = j;
            }
        }
        // Each term of the order: descending when its last word says so. The file puts nulls
        // before every other value, the server after them: each term says where they go.
        if (order >= 0) {
            const int stop = limit >= 0 ? limit : j;
            bool namesNulls = false;
            for (int w = order + 2; w <= stop; ++w) {
                if (w < stop && t[w].word == QLatin1String("nulls")) namesNulls = true;
                if (w == stop || (t[w].depth == depth && t[w].word == QLatin1String(","))) {
                    const bool desc = t[w - 1].word == QLatin1String("desc");
                    if (desc) anyDesc = true;
                    else anyAsc = true;
                    // The row key is never null, and its own index orders it as the server does.
                    const bool key = t[w - 1].word == QLatin1String("rowid") ||
                                     (desc && w >= 2 && t[w - 2].word == QLatin1String("rowid"));
                    if (!namesNulls && !key) inserts.append({t[w - 1].end, desc ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first")});
                    namesNulls = false;
                }
            }
        }
        if (!ok || from < 0) continue;
        QString key = QStringLiteral("rowid");
        if (several) {
            // The first table's name, or its alias: "from T a", "from T as a", "from pg_temp.T".
            int w = from + 1;
            int nameEnd = w;
            while (nameEnd + 1 < t.size() && t[nameEnd + 1].pos == t[nameEnd].end + 1 && text[t[nameEnd].end] == QLatin1Char('.'))
                ++nameEnd;
            QString qualifier = text.mid(t[nameEnd].pos, t[nameEnd].end - t[nameEnd].pos);
            int a = nameEnd + 1;
            if (a < t.size() && t[a].word == QLatin1String("as")) ++a;
            if (a < t.size() && t[a].depth == depth && !afterTable.contains(t[a].word))
                qualifier = text.mid(t[a].pos, t[a].end - t[a].pos);
            if (qualifier.isEmpty()) continue;
            key = qualifier + QStringLiteral(".rowid");
        }
        const int at = limit >= 0 ? t[limit].pos : endPos;
        int back = at;
        while (back > 0 && text[back - 1].isSpace()) --back;
        if (order < 0) {
            inserts.append({back, QStringLiteral(" order by ") + key});
        } else {
            inserts.append({back, QLatin1Char(',') + key + (anyDesc && !anyAsc ? QStringLiteral(" desc") : QString())});
        }
    }
    QString out = text;
    // From the end back; of two pieces at one place the one added first ends up first.
    for (int i = 0; i < inserts.size(); ++i) inserts[i].first = inserts[i].first * 1024 + i;
    std::sort(inserts.begin(), inserts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [pos, piece] : inserts) out.insert(int(pos / 1024), piece);
    return out;
}

// "create [temp] trigger X before|after insert|delete|update [of a,b] on T [when cond] begin …; end":
// the server's trigger with a function of its own that runs the body's statements, translated, for
// each row where the condition holds. "select raise(abort, 'text')" in the body refuses the change
// with the text. The server has no temporary triggers: the trigger stays until dropped. Empty when
// sql is no such statement.
QString triggerForServer(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*create\\s+(temp\\s+|temporary\\s+)?trigger\\s+(if\\s+not\\s+exists\\s+)?(\\[[^\\]]+\\]|\\w+)\\s+"
                       "(before|after)\\s+(insert|delete|update(\\s+of\\s+.+?)?)\\s+on\\s+(\\[[^\\]]+\\]|\\w+)\\s+"
                       "(for\\s+each\\s+row\\s+)?(when\\s+(.+?)\\s+)?begin\\s+(.*?);?\\s*end\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch()) return {};
    auto name = [](QString n) { return n.startsWith(QLatin1Char('[')) ? quoted(n.mid(1, n.size() - 2)) : quoted(n); };
    QString bare = m.captured(3);
    bare.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QString trigger = name(m.captured(3));
    const QString function = quoted(QStringLiteral("qv_trigger_") + bare);
    const QString when = m.captured(10).isEmpty() ? QStringLiteral("true") : translateTokens(m.captured(10)).text;
    static const QRegularExpression raise(
        QStringLiteral("^select\\s+raise\\s*\\(\\s*(abort|fail|rollback)\\s*,\\s*'((?:[^']|'')*)'\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList body;
    for (const QString& statement : splitStatements(m.captured(11))) {
        const auto r = raise.match(statement);
        if (r.hasMatch()) body << QStringLiteral("raise exception '%', '") + r.captured(2) + QLatin1Char('\'');
        else body << translateTokens(statement).text;
    }
    // An after trigger's result is passed over; a before trigger lets the row through.
    const bool before = m.captured(4).compare(QLatin1String("before"), Qt::CaseInsensitive) == 0;
    const QString result = before ? QStringLiteral("coalesce(new, old)") : QStringLiteral("null");
    const QString event = translateTokens(m.captured(5)).text;
    return QStringLiteral("do $qv$ begin create or replace function ") + function +
           QStringLiteral("() returns trigger language plpgsql as $f$ begin if ") + when + QStringLiteral(" then ") +
           body.join(QStringLiteral("; ")) + QStringLiteral("; end if; return ") + result + QStringLiteral("; end $f$; create trigger ") +
           trigger + QLatin1Char(' ') + m.captured(4) + QLatin1Char(' ') + event + QStringLiteral(" on ") + name(m.captured(7)) +
           QStringLiteral(" for each row execute function ") + function + QStringLiteral("(); end $qv$");
}

// "drop trigger X": the server names a trigger with its table, and its function goes with it.
QString dropTriggerForServer(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*drop\\s+trigger\\s+(if\\s+exists\\s+)?(\\[[^\\]]+\\]|\\w+)\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch()) return {};
    QString bare = m.captured(2);
    bare.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    QString literal = bare;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("do $qv$ declare r record; begin for r in select tgrelid::regclass as t from pg_trigger where tgname = '") + literal +
           QStringLiteral("' loop execute format('drop trigger %I on %s', '") + literal +
           QStringLiteral("', r.t); end loop; execute format('drop function if exists %I()', 'qv_trigger_") + literal +
           QStringLiteral("'); end $qv$");
}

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
    QString table = leadingName(sql.mid(m.capturedEnd()), &rest);
    // "temp.[name]": the file's name of this connection's temporary tables.
    bool temp = !m.captured(1).isEmpty();
    if (table.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0 && rest.startsWith(QLatin1Char('.'))) {
        temp = true;
        table = leadingName(rest.mid(1), &rest);
    }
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
    const bool ifNot = !m.captured(2).isEmpty();
    return QStringLiteral("create %1table %2%3 (%4)")
        .arg(temp ? QStringLiteral("temporary ") : QString(), ifNot ? QStringLiteral("if not exists ") : QString(), quoted(table),
             columns.join(QStringLiteral(", ")));
}

ServerStatement translateForServer(const QString& sql)
{
    const QString first = firstKeyword(sql);
    if (first == QLatin1String("create")) {
        const QString table = createTableForServer(sql);
        if (!table.isEmpty()) return {table, {}, false};
        const QString trigger = triggerForServer(sql);
        if (!trigger.isEmpty()) return {trigger, {}, false};
        static const QRegularExpression index(QStringLiteral("^\\s*create\\s+index\\s"), QRegularExpression::CaseInsensitiveOption);
        if (index.match(sql).hasMatch()) {
            ServerStatement st = translateTokens(sql);
            const int close = int(st.text.lastIndexOf(QLatin1Char(')')));
            // Equal values in table order, as the file's index returns them.
            if (close > 0 && !st.namesRowid) st.text.insert(close, QStringLiteral(",rowid"));
            // Nulls first, as the file orders them, so that its orders walk the index either way.
            const int open = int(st.text.indexOf(QLatin1Char('('), int(st.text.indexOf(QStringLiteral(" on "), 0, Qt::CaseInsensitive))));
            if (open > 0) {
                const QString inside = st.text.mid(open + 1, st.text.lastIndexOf(QLatin1Char(')')) - open - 1);
                QStringList terms;
                for (const QString& term : splitTopLevel(inside)) {
                    const QString tt = term.trimmed();
                    if (tt == QLatin1String("rowid")) { terms << tt; continue; }
                    terms << tt + (tt.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive) ? QStringLiteral(" nulls last")
                                                                                           : QStringLiteral(" nulls first"));
                }
                st.text = st.text.left(open + 1) + terms.join(QLatin1Char(',')) + st.text.mid(st.text.lastIndexOf(QLatin1Char(')')));
            }
            return st;
        }
    }
    if (first == QLatin1String("drop")) {
        const QString drop = dropTriggerForServer(sql);
        if (!drop.isEmpty()) return {drop, {}, false};
    }
    ServerStatement st = translateTokens(sql);
    if (first == QLatin1String("select") || first == QLatin1String("insert")) st.text = addTableOrder(st.text);
    return st;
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
            // A trigger's body holds statements of its own: it ends at its "end".
            static const QRegularExpression trigger(QStringLiteral("^create\\s+(temp\\s+|temporary\\s+)?trigger\\s"), QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression ended(QStringLiteral("\\bend\\s*$"), QRegularExpression::CaseInsensitiveOption);
            if (trigger.match(st).hasMatch() && !ended.match(st).hasMatch()) { ++i; continue; }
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
