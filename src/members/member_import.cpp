/*
 * Reads member rows and their count items from a spreadsheet, judges them against the database and
 * writes the accepted ones in one transaction. loadImportSource fetches the sheets, planImport
 * gives a verdict on the member rows and carries the checked values in ImportPlan::Work, and
 * runImport plans again inside its transaction before addMember and changeMember write. One
 * refused row stops the whole import. The row order of kFields ties the steps together: titles,
 * cell values and database columns are all addressed by the same field index.
 */
#include "members/member_import.h"

#include "app/session.h"
#include "data/clock.h"
#include "data/db.h"
#include "data/values.h"
#include "members/levels.h"
#include "members/member_records.h"
#include "reminders/reminder_settings.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace qv {

namespace {

// The narrow literals hold Chinese text, so they must reach fromUtf8 as UTF-8 bytes.
QString s(const char* text) { return QString::fromUtf8(text); }
// Turns a null QString into an empty but non-null one, so a blank text is bound as "" and not as a
// null value.
QVariant txt(const QString& v) { return v.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(v); }

// ---- The columns ----

enum Kind { KText, KLong, KCard, KRef, KDate, KDateTime, KMoney, KWhole, KRate, KYesNo, KState, KSex, KIdKind, KLevel, KMode };

// One importable column. The column text does three jobs: it is a title the file may use, the name
// put into the SQL, and the caption in messages, so changing it changes all three.
struct Field {
    const char* column;    // the member table's column, also the export's title
    Kind kind;
    const char* synonyms;  // other titles, "|" between them
};

// In the member table's column order (its password is never imported).
const Field kFields[] = {
    {"会员卡号", KCard, "卡号|会员号|会员编号|卡号码"},
    {"会员姓名", KText, "姓名|会员名称|客户姓名|名字"},
    {"会员卡等级", KLevel, "等级|会员等级|卡等级|卡级别|会员卡级别"},
    {"优惠方式", KMode, ""},
    {"会员积分", KWhole, "积分"},
    {"当前状态", KState, "状态|会员状态|卡状态"},
    {"卡内余额", KMoney, "余额|储值余额|储值金额|卡余额"},
    {"累计消费", KMoney, "消费总额|累计消费金额"},
    {"剩余次数", KWhole, ""},
    {"是否永久", KYesNo, ""},
    {"有效日期", KDate, "有效期|到期日期|有效期至"},
    {"自动升级", KYesNo, ""},
    {"备注", KText, ""},
    {"性别", KSex, "会员性别"},
    {"出生日期", KDate, "生日|出生年月日"},
    {"单位职业", KText, "职业|单位|工作单位"},
    {"联系电话", KText, "手机|手机号|手机号码|移动电话|电话|联系方式"},
    {"固定电话", KText, "座机|固话"},
    {"电子邮件", KText, "邮箱|电子邮箱|email|e-mail"},
    {"证件类型", KIdKind, ""},
    {"证件号码", KText, "证件号|身份证号|身份证号码"},
    {"联系地址", KText, "地址|住址"},
    {"其它信息", KText, "其他信息"},
    {"加入日期", KDate, "入会日期|开卡日期|办卡日期|注册日期"},
    {"介绍人", KRef, "推荐人|介绍人卡号"},
    {"会员照片", KText, ""},
    {"备注信息", KLong, ""},
    {"会员折扣", KRate, "折扣"},
};
// Positions in kFields, and equally in Header::columnOf and in a member's values. FCard has to
// stay 0: findHeader recognises the title row by field 0, and planImport reads the card from
// column 0 of a select built in this order.
enum FieldIndex {
    FCard, FName, FLevel, FMode, FPoints, FState, FBalance, FSpent, FUses, FHasExpiry, FExpiry, FAuto, FRemark, FSex,
    FBirth, FOccupation, FMobile, FPhone, FEmail, FIdKind, FIdNumber, FAddress, FOther, FJoined, FIntroducer, FPhoto,
    FNote, FDiscount, FCount
};
// Catches a row added to the table without its index, or the reverse. It compares only the counts,
// so two rows swapped in one place alone would still compile and mix up two columns.
static_assert(sizeof(kFields) / sizeof(kFields[0]) == FCount);

// The count items need a title table of their own, because the same title can mean different
// things: "剩余次数" is the member's total in kFields but a synonym of one item's "可用次数" here.
const Field kItemFields[] = {
    {"会员卡号", KCard, "卡号|会员号|会员编号"},
    {"服务编号", KText, "项目编号|商品编号|服务项目编号"},
    {"服务名称", KText, "项目名称|服务项目"},
    {"可用次数", KWhole, "次数|剩余次数"},
    {"交费金额", KMoney, "金额"},
    {"交费日期", KDateTime, "日期"},
};
// Positions in kItemFields, kept in step by hand. ICard must stay 0 for the same reason as FCard.
enum ItemIndex { ICard, ICode, IName, IUses, IPaid, IDate, ICount };

// The database column name of a member field, used both in the SQL and in the messages.
QString fieldName(int f) { return s(kFields[f].column); }

// A title as it is compared: without spaces, a trailing colon or star, or a unit in brackets.
QString normalTitle(const QString& title)
{
    // Whitespace goes from the middle as well as the ends, so "会员 卡号" equals "会员卡号".
    QString t;
    for (const QChar c : title)
        if (!c.isSpace() && c.category() != QChar::Other_Control) t += c;
    // Matches one bracket pair at the very end, half or full width, with no bracket inside it.
    static const QRegularExpression unit(QStringLiteral("[（(][^（()）]*[)）]$"));
    for (;;) {
        // The loop repeats until a pass removes nothing, because marks and units may follow each
        // other in either order: "余额（元）：" loses the colon, then the unit, and "余额*(元)" loses the
        // unit first and the star in the next pass.
        const int before = int(t.size());
        while (t.endsWith(QLatin1Char(':')) || t.endsWith(QChar(0xFF1A)) || t.endsWith(QLatin1Char('*'))) t.chop(1);
        t.remove(unit);
        if (t.size() == before) break;
    }
    return t.toLower();
}

// Maps each normalised title and synonym to its row index. Titles pass through normalTitle just as
// the file's do, so a lookup must use a normalised key too. Should two rows share a title, the
// later row would win silently, since insert replaces the earlier entry.
template <size_t N>
QHash<QString, int> titleTable(const Field (&fields)[N])
{
    QHash<QString, int> out;
    for (int i = 0; i < int(N); ++i) {
        out.insert(normalTitle(s(fields[i].column)), i);
        // SkipEmptyParts keeps a field without synonyms from registering the empty title, which a
        // cell such as "(元)" would otherwise match after normalising.
        for (const QString& syn : s(fields[i].synonyms).split(QLatin1Char('|'), Qt::SkipEmptyParts)) out.insert(normalTitle(syn), i);
    }
    return out;
}

// Built once, at the first call, and shared by later imports.
const QHash<QString, int>& memberTitles()
{
    static const QHash<QString, int> t = titleTable(kFields);
    return t;
}
const QHash<QString, int>& itemTitles()
{
    static const QHash<QString, int> t = titleTable(kItemFields);
    return t;
}

// What findHeader learns from a sheet. A rowIndex of -1 means no title row was found; a non-empty
// error means the reading stopped midway, so columnOf may be incomplete then.
struct Header {
    int rowIndex = -1;       // index in the sheet's rows
    QVector<int> fieldOf;    // per column: the field, or -1
    QVector<int> columnOf;   // per field: the column, or -1
    QStringList recognised;
    QStringList unknown;
    QStringList ignored;     // recognised as a password column
    QString error;
};

// Writes a whole number without exponent or decimals, so a mobile number or card stored as a
// numeric cell reads as its digits: 13800138000.0 becomes "13800138000".
QString numberText(double v)
{
    // The bound of 1e15 keeps the value within the range a double holds exactly and well inside
    // qint64, whose conversion would be undefined for larger values.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return shortNumber(v);
}

// The title row: the first of the first ten rows holding a card-number title.
Header findHeader(const SheetTable& sheet, const QHash<QString, int>& titles, int fieldCount, const Field* fields)
{
    Header h;
    for (int r = 0; r < sheet.rows.size() && r < 10; ++r) {
        // Only text cells can mark the title row. Lines above it, such as a report heading, are
        // passed over, and nothing before it is treated as data.
        for (const SheetCell& c : sheet.rows[r].cells) {
            if (c.kind == SheetCell::Text && titles.value(normalTitle(c.text), -1) == 0) { h.rowIndex = r; break; }
        }
        if (h.rowIndex >= 0) break;
    }
    // Filled before the early return, so that callers may index columnOf by field even when no
    // title row was found.
    h.columnOf.fill(-1, fieldCount);
    if (h.rowIndex < 0) return h;
    const auto& cells = sheet.rows[h.rowIndex].cells;
    h.fieldOf.fill(-1, cells.size());
    for (int c = 0; c < cells.size(); ++c) {
        // A numeric title is turned into text so that it shows up among the unknown columns
        // instead of vanishing as if it were blank.
        const QString title = cells[c].kind == SheetCell::Number ? numberText(cells[c].number) : cells[c].text.trimmed();
        if (title.isEmpty()) continue;
        const QString n = normalTitle(title);
        const int f = titles.value(n, -1);
        if (f < 0) {
            // Password columns are reported apart from the unknown ones; planImport turns them
            // into a note that passwords are not imported.
            if (n == s("会员密码") || n == s("密码")) h.ignored << title;
            else h.unknown << title;
            continue;
        }
        // Two titles for one field are an error, not a choice: with both "手机" and "联系电话" present,
        // either pick could import the wrong number. Column positions are shown counting from 1.
        if (h.columnOf[f] >= 0) {
            h.error = s("文件中有两列都是“%1”（第%2列“%3”和第%4列“%5”），无法确定用哪一列。")
                          .arg(s(fields[f].column)).arg(h.columnOf[f] + 1).arg(cells[h.columnOf[f]].text.trimmed()).arg(c + 1).arg(title);
            return h;
        }
        h.columnOf[f] = c;
        h.fieldOf[c] = f;
        h.recognised << title;
    }
    return h;
}

// ---- Cell values ----


QString cellText(const SheetCell& c)
{
    // Boolean and error cells take the default branch with the text the reader gave them;
    // parseCell deals with their kinds separately.
    switch (c.kind) {
    case SheetCell::Empty: return {};
    case SheetCell::Number: return numberText(c.number);
    default: return trimmed(c.text);
    }
}

// Reads exactly n ASCII digits from position at, or gives -1 when the text is too short or holds
// anything else. Valid results are never negative, so -1 cannot be mistaken for a number.
int digitsAt(const QString& t, int at, int n)
{
    if (at + n > t.size()) return -1;
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        const ushort u = t.at(i).unicode();
        if (u < '0' || u > '9') return -1;
        v = v * 10 + (u - '0');
    }
    return v;
}

// A date written as text: 2024-05-06, 2024/5/6, 2024.5.6, 2024年5月6日, 20240506, each with an
// optional time of day after it.
struct DateAndTime {
    QDate date;
    QTime time{0, 0};
};

// Gives nothing for a text that is not a date, for an impossible day such as 2023-02-30 and for
// years before 1900. The text must be trimmed already, since both patterns are anchored at its
// ends.
std::optional<DateAndTime> textDateTime(const QString& t)
{
    if (t.size() == 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {  // the usual form, quickly
        const int y = digitsAt(t, 0, 4), m = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
        // A text failing this test is not refused yet but falls through to the patterns:
        // "0024-05-06" matches the first one and is then refused for its year.
        if (y >= 1900 && m > 0 && d > 0) {
            const QDate date(y, m, d);
            if (!date.isValid()) return std::nullopt;
            return DateAndTime{date};
        }
    }
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(?:[ T]+(\\d{1,2})[:：](\\d{2})(?:[:：](\\d{2})(?:\\.\\d+)?)?)?$"));
    // Eight digits without separators cannot match the first pattern, which requires them. This
    // one has three groups, so the time-of-day step below is skipped for it.
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) m = compact.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid() || d.year() < 1900) return std::nullopt;
    QTime time(0, 0);
    // Groups 4 and 5 are hour and minute; the seconds may be missing and count as 0. "2024-05-06
    // 9:30" gives 09:30:00, while an hour of 25 refuses the whole value rather than dropping the
    // time.
    if (m.lastCapturedIndex() >= 5 && !m.captured(4).isEmpty()) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!time.isValid()) return std::nullopt;
    }
    return DateAndTime{d, time};
}

// An Excel serial with its time of day (the fraction), to the second.
std::optional<DateAndTime> serialDateTime(double serial, bool date1904)
{
    const auto d = excelSerialDate(serial, date1904);
    if (!d) return std::nullopt;
    // The fraction is the share of the day: 0.75 × 86400 = 64800 seconds, which is 18:00. Rounding
    // is needed because most times have no exact binary fraction and would otherwise come out a
    // second short.
    const int seconds = int(std::llround((serial - std::floor(serial)) * 86400.0));
    // A fraction just below 1 can round up to a full day: 0.999999 gives 86399.9, so 86400. QTime
    // would wrap that to 00:00 of the same day, hence the step to the next date.
    if (seconds >= 86400) return DateAndTime{d->addDays(1)};
    return DateAndTime{*d, QTime(0, 0).addSecs(seconds)};
}

// A number written as text: digits with at most one ".", maybe "¥" before, "元" after and
// thousands separated by commas.
std::optional<double> textNumber(QString t)
{
    // Both forms of the yen sign are accepted, half width (A5) and full width (FFE5). "¥1,234.50元"
    // becomes "1,234.50" here and "1234.50" once the comma is removed.
    if (t.startsWith(QChar(0xA5)) || t.startsWith(QChar(0xFFE5))) t = trimmed(t.mid(1));
    if (t.endsWith(QChar(0x5143))) t = trimmed(t.chopped(1));  // 元
    // Commas are dropped only where they group thousands properly. "12,34" does not match, so it
    // is passed on with its comma instead of being read as 1234.
    static const QRegularExpression thousands(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    if (t.contains(QLatin1Char(',')) && thousands.match(t).hasMatch()) t.remove(QLatin1Char(','));
    if (t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
    return parseNumber(t);
}

// The result of one cell: a value, an error, or neither for an empty cell. Callers rely on the
// third case to tell "not given" from a given zero.
struct Parsed {
    QVariant value;  // null: the cell is empty
    QString error;
};

// Checks a cell and converts it to the type its column stores. The caption is used for messages
// only. The enum kind decides which cell kinds are accepted: a numeric cell is fine as text, but a
// Boolean is neither a date nor an amount.
Parsed parseCell(const SheetCell& c, Kind kind, const QString& caption, bool date1904)
{
    Parsed p;
    if (c.isEmpty()) return p;
    if (c.kind == SheetCell::Error) {
        // The two-argument form of arg fills both places in one pass, so a percent sign in the
        // cell's text is not taken for another place.
        p.error = s("%1是错误值%2").arg(caption, c.text);
        return p;
    }
    const QString text = cellText(c);
    switch (kind) {
    // References, levels and modes are only checked for length here; whether they exist depends on
    // the database and the rest of the file, which planImport knows.
    case KText: case KCard: case KRef: case KLevel: case KMode:
        if (text.size() > 255) p.error = s("%1超过255个字符").arg(caption);
        else p.value = text;
        return p;
    case KLong:
        p.value = text;
        return p;
    // A numeric cell is read as an Excel serial, a text cell by its pattern. A date column drops a
    // time of day, while a date-time column keeps it.
    case KDate: case KDateTime: {
        std::optional<DateAndTime> d;
        if (c.kind == SheetCell::Number) d = serialDateTime(c.number, date1904);
        else if (c.kind == SheetCell::Text) d = textDateTime(text);
        if (!d || d->date.year() < 1900) p.error = s("%1“%2”不是日期").arg(caption, text);
        else if (kind == KDate) p.value = d->date;
        else p.value = QDateTime(d->date, d->time);
        return p;
    }
    case KMoney: case KWhole: case KRate: {
        std::optional<double> v;
        if (c.kind == SheetCell::Number) v = c.number;
        else if (c.kind == SheetCell::Text) v = textNumber(text);
        if (!v || !std::isfinite(*v)) {
            p.error = (kind == KWhole ? s("%1“%2”不是整数") : s("%1“%2”不是数字")).arg(caption, text);
            return p;
        }
        // A discount must be above 0 and at most 10. Zero is refused, so a blank cell is the way
        // to say that no discount is given.
        if (kind == KRate) {
            if (*v <= 0) p.error = s("%1必须大于0").arg(caption);
            else if (*v > 10) p.error = s("%1不能大于10").arg(caption);
            else p.value = *v;
            return p;
        }
        // The fraction test comes before the conversion to int, which would silently cut 2.5 to 2.
        // A value of 3.0 passes.
        if (kind == KWhole && *v != std::floor(*v)) {
            p.error = s("%1“%2”不是整数").arg(caption, text);
            return p;
        }
        // The range test runs before the value is narrowed to int or rounded to cents, and uses
        // different limits for counts and amounts.
        if (auto range = outOfRange(*v, caption, kind == KWhole ? NumberKind::Count : NumberKind::Amount)) {
            p.error = *range;
            p.error.chop(1);  // without the "！" of a message box: the preview lists reasons
            return p;
        }
        if (kind == KWhole) p.value = int(*v);
        else p.value = roundCent(*v);
        return p;
    }
    case KYesNo: {
        // Boolean cells carry their value in number as 0 or 1, so they share this branch with
        // numeric cells; a 2 is refused.
        if (c.kind == SheetCell::Boolean || c.kind == SheetCell::Number) {
            if (c.number == 0 || c.number == 1) p.value = c.number == 1;
            else p.error = s("%1只能是“是”或“否”").arg(caption);
            return p;
        }
        static const QStringList yes{s("是"), QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("1"), s("√")};
        static const QStringList no{s("否"), QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("n"), QStringLiteral("0"), s("×")};
        const QString l = text.toLower();
        if (yes.contains(l)) p.value = true;
        else if (no.contains(l)) p.value = false;
        else p.error = s("%1只能是“是”或“否”").arg(caption);
        return p;
    }
    case KState:
        if (text == s("可用") || text == s("不可用")) p.value = text;
        else p.error = s("当前状态只能是“可用”或“不可用”");
        return p;
    case KSex:
        // The longer forms are stored as the short ones, so that a file saying "男性" does not count
        // as a change for a member stored as "男".
        if (text == s("男") || text == s("男性")) p.value = s("男");
        else if (text == s("女") || text == s("女性")) p.value = s("女");
        else p.error = s("性别只能是“男”或“女”");
        return p;
    case KIdKind:
    {
        static const QStringList kinds{s("身份证"), s("学生证"), s("军人证"), s("其它证件")};
        if (kinds.contains(text)) p.value = text;
        else p.error = s("证件类型只能是“身份证”、“学生证”、“军人证”或“其它证件”");
        return p;
    }
    }
    return p;
}

// Tells whether the file's value would leave the stored one unchanged; v must not be null. Each
// kind is compared as its own type, because the text of a stored amount or date may differ from
// the file's although the value is the same.
bool sameValue(Kind kind, const QVariant& stored, const QVariant& v)
{
    switch (kind) {
    case KDate: return dateOf(stored) == v.toDate();
    case KDateTime: return dateTimeOf(stored) == v.toDateTime();
    // Half a cent of tolerance absorbs floating-point noise, so 10.00 and 10.004 are equal but
    // 10.00 and 10.01 are not. A stored null differs from everything, even from 0, so the import
    // fills it in.
    case KMoney: return std::fabs(stored.toDouble() - v.toDouble()) < 0.005 && !stored.isNull();
    case KRate: return std::fabs(stored.toDouble() - v.toDouble()) < 1e-9 && !stored.isNull();
    case KWhole: return !stored.isNull() && stored.toLongLong() == v.toLongLong();
    case KYesNo: return !stored.isNull() && stored.toBool() == v.toBool();
    default: return stored.toString() == v.toString();
    }
}

// Rows 3 and 7 give "第3、7行".
QString rowsText(const QVector<int>& rows)
{
    QStringList l;
    for (int r : rows) l << QString::number(r);
    return s("第") + l.join(s("、")) + s("行");
}

} // namespace

// ---- The checked values the import writes ----

struct ImportPlan::Work {
    // One count item of a member, after rows naming the same service were joined. An invalid at
    // means the file gave no date, and insertItem then uses the moment of the import.
    struct Item {
        QString code, name;
        double paid = 0;
        int uses = 0;
        QDateTime at;
    };
    // One member to be written, already checked. For an add only v, items and usesTotal matter;
    // the other fields serve changeMember, which needs to know what was stored before.
    struct Member {
        RowAction action = RowAction::Add;
        QVector<QVariant> v;          // per field: the file's value, null when absent or empty
        QVector<Item> items;          // from the count items
        int usesTotal = 0;            // 剩余次数 after the import
        bool writeUses = false;       // a change writes 剩余次数
        QVector<int> changed;         // a change: the fields it writes
        double storedBalance = 0;     // a change: the balance before
        QHash<QString, int> storedItems;  // a change: service → uses before
    };
    QVector<Member> members;  // the adds and the changes, in file order
    QString defaultLevel, defaultMode;
    QHash<QString, double> levelRates;  // service rate of every level, created ones included
};

// "D:/a/list.2024.csv" gives "D:/a/list.2024_计次项目.csv": completeBaseName cuts only the last
// suffix, so earlier dots in the name survive.
QString countItemsFileFor(const QString& csvPath)
{
    const QFileInfo fi(csvPath);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + s("_计次项目.") + (fi.suffix().isEmpty() ? QStringLiteral("csv") : fi.suffix());
}

// Only reads: titles and values are judged later by planImport. The first sheet holds the members;
// the count items come from a second sheet or, for a file that is not a workbook, from the file
// beside it. A missing count-items file is no error, but an unreadable one is, since its items
// would otherwise be lost unnoticed.
bool loadImportSource(const QString& path, ImportSource* out, QString* error)
{
    *out = ImportSource();
    out->path = path;
    QVector<SheetTable> sheets;
    // A few rows more than the members allowed: titles above the data are allowed too.
    if (!readSpreadsheet(path, &sheets, kMaxImportRows + 11, error)) return false;
    if (sheets.isEmpty()) {
        *error = s("文件中没有可读的工作表。");
        return false;
    }
    out->members = sheets.takeFirst();
    // When a second sheet exists, the file beside is not looked for, even if that sheet is empty.
    // itemsFromSheet records the origin because planImport is more lenient with a sheet, which may
    // be about something else entirely.
    if (!sheets.isEmpty()) {
        if (!sheets.first().rows.isEmpty()) {
            out->items = sheets.takeFirst();
            out->itemsOrigin = s("工作表“%1”").arg(out->items.name);
            out->itemsFromSheet = true;
        }
    } else if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0 &&
               QFileInfo(path).suffix().compare(QLatin1String("xlsm"), Qt::CaseInsensitive) != 0) {
        const QString itemsPath = countItemsFileFor(path);
        if (QFileInfo::exists(itemsPath)) {
            QVector<SheetTable> items;
            QString itemsError;
            // A member can have several count items, so this file may hold ten times as many rows
            // as the member list.
            if (!readSpreadsheet(itemsPath, &items, kMaxImportRows * 10, &itemsError, 1)) {
                *error = s("计次项目文件“%1”无法读取：%2").arg(itemsPath, itemsError);
                return false;
            }
            if (!items.isEmpty()) out->items = items.first();
            out->itemsOrigin = s("文件“%1”").arg(QFileInfo(itemsPath).fileName());
        }
    }
    return true;
}

// The wording of a verdict for display.
QString actionText(RowAction a)
{
    switch (a) {
    case RowAction::Add: return s("新增");
    case RowAction::Change: return s("修改");
    case RowAction::Same: return s("无变化");
    case RowAction::Skip: return s("跳过");
    case RowAction::Refuse: return s("拒绝");
    }
    return {};
}

// Gives each member row a verdict and collects the values to write; its own statements only
// select. A fault of the file as a whole sets plan.error and returns at once, whereas a fault in a
// row becomes a refused line, so that one preview shows them all. plan.work is set only at the
// very end, so callers must check error before using it.
ImportPlan planImport(Database& db, const ImportSource& source, const ImportOptions& options, const ImportProgress& progress)
{
    ImportPlan plan;
    auto work = std::make_shared<ImportPlan::Work>();
    const SheetTable& sheet = source.members;

    // The titles.
    const Header h = findHeader(sheet, memberTitles(), FCount, kFields);
    if (!h.error.isEmpty()) { plan.error = h.error; return plan; }
    if (h.rowIndex < 0 || h.columnOf[FCard] < 0) {
        plan.error = sheet.rows.isEmpty() ? s("文件中没有任何内容。") : s("文件中没有“会员卡号”列（或“卡号”），无法导入。");
        return plan;
    }
    if (h.columnOf[FName] < 0) { plan.error = s("文件中没有“会员姓名”列（或“姓名”），无法导入。"); return plan; }
    const int first = h.rowIndex + 1;
    const int rowCount = int(sheet.rows.size()) - first;
    // A truncated sheet is refused even if the rows read would fit, because the rest of the
    // members would be missing without a word.
    if (sheet.truncated || rowCount > kMaxImportRows) {
        plan.error = s("文件超过%1行：一次最多导入%1位会员，请把文件分成几个再导入。").arg(kMaxImportRows);
        return plan;
    }
    if (rowCount <= 0) { plan.error = s("文件中只有标题行，没有会员资料。"); return plan; }
    plan.columns = h.recognised;
    plan.unknownColumns = h.unknown;
    if (!h.ignored.isEmpty()) plan.notes << s("“%1”列不导入：导入的会员没有密码，需要时可在会员资料中设置。").arg(h.ignored.join(s("”、“")));
    // The fields the file has a column for, in field order. Fields outside this list stay null in
    // every member, which addMember answers with defaults and a change leaves alone.
    QVector<int> present;
    for (int f = 0; f < FCount; ++f)
        if (h.columnOf[f] >= 0) present << f;

    // What the database holds.
    const QVector<Level> levels = loadLevels(db);
    QSet<QString> levelNames;
    for (const Level& l : levels) {
        levelNames.insert(l.name);
        // With two levels of the same name, the first one's rate is kept.
        if (!work->levelRates.contains(l.name)) work->levelRates.insert(l.name, l.serviceRate);
    }
    // The default for new members without a level: kDefaultLevel if the database has it, otherwise
    // the first level other than the walk-in one. If neither exists it stays empty, and such rows
    // are refused below.
    for (const Level& l : levels)
        if (l.name == kDefaultLevel) work->defaultLevel = l.name;
    if (work->defaultLevel.isEmpty())
        for (const Level& l : levels)
            if (l.name != kWalkInLevel) { work->defaultLevel = l.name; break; }
    const QStringList modes = modeNames(db);
    const QSet<QString> modeSet(modes.begin(), modes.end());
    // There is no substitute for a missing kNoDiscountMode: new members must then name a mode
    // themselves or be refused.
    if (modeSet.contains(kNoDiscountMode)) work->defaultMode = kNoDiscountMode;
    QSet<QString> storedCards;
    {
        // All card numbers are read once, so that checking thousands of rows and introducers takes
        // set lookups and not a query each.
        Cursor c(db, QStringLiteral("select [会员卡号] from [会员信息]"));
        while (c.next()) storedCards.insert(c.value(0).toString());
    }
    QHash<QString, QString> services;
    {
        Cursor c(db, QStringLiteral("select [商品编号],[商品名称] from [商品信息]"));
        while (c.next()) services.insert(c.value(0).toString(), c.value(1).toString());
    }

    // The card numbers of the file, for the duplicates and the introducers.
    const int cardColumn = h.columnOf[FCard];
    // Gathered before any row is judged, because a row may name an introducer who stands further
    // down, and a duplicate concerns both rows. A row may have fewer cells than the title row,
    // hence the size check.
    QVector<QString> cards(rowCount);
    QHash<QString, QVector<int>> rowsOfCard;
    for (int i = 0; i < rowCount; ++i) {
        const SheetRow& r = sheet.rows[first + i];
        cards[i] = cardColumn < r.cells.size() ? cellText(r.cells[cardColumn]) : QString();
        if (!cards[i].isEmpty()) rowsOfCard[cards[i]].append(r.number);
    }

    // The count items, by card.
    QHash<QString, QVector<ImportPlan::Work::Item>> itemsOf;
    // Kept apart so that refused item rows are listed after all the member rows.
    QVector<ImportLine> itemRefusals;
    Header ih;
    if (!source.items.rows.isEmpty()) ih = findHeader(source.items, itemTitles(), ICount, kItemFields);
    // The card title is implied by a title row having been found; service code and uses are the
    // two others an item cannot do without.
    const bool itemTitlesFound = ih.rowIndex >= 0 && ih.columnOf[ICode] >= 0 && ih.columnOf[IUses] >= 0;
    // A second sheet without these titles is taken for something unrelated and only noted. The
    // separate file, whose name marks it as count items, must have them or the import stops.
    if (!source.items.rows.isEmpty() && source.itemsFromSheet && !itemTitlesFound) {
        plan.notes << s("%1没有“会员卡号”、“服务编号”和“可用次数”列，不是计次项目，没有读取。").arg(source.itemsOrigin);
    } else if (!source.items.rows.isEmpty()) {
        if (!ih.error.isEmpty()) { plan.error = s("计次项目：") + ih.error; return plan; }
        if (!itemTitlesFound) {
            plan.error = s("计次项目（%1）缺少“会员卡号”、“服务编号”或“可用次数”列，无法导入。").arg(source.itemsOrigin);
            return plan;
        }
        for (int r = ih.rowIndex + 1; r < source.items.rows.size(); ++r) {
            const SheetRow& row = source.items.rows[r];
            // Gives an empty cell for an absent column as well as for a row that ends early, so
            // both are parsed as "not given".
            const auto cell = [&](int f) { const int c = ih.columnOf[f]; return c >= 0 && c < row.cells.size() ? row.cells[c] : SheetCell(); };
            QStringList problems;
            QVector<QVariant> v(ICount);
            for (int f = 0; f < ICount; ++f) {
                const Parsed p = parseCell(cell(f), kItemFields[f].kind, s(kItemFields[f].column), source.items.date1904);
                if (!p.error.isEmpty()) problems << p.error;
                v[f] = p.value;
            }
            const QString card = v[ICard].toString(), code = v[ICode].toString();
            // The card must be in the member sheet itself: items for a member who is only in the
            // database are refused.
            if (card.isEmpty()) problems.prepend(s("会员卡号为空"));
            else if (!rowsOfCard.contains(card)) problems << s("会员卡号“%1”不在会员资料中").arg(card);
            if (code.isEmpty()) problems << s("服务编号为空");
            else if (!services.contains(code)) problems << s("服务编号“%1”不是已有的商品或服务项目").arg(code);
            // Reported only when nothing else is wrong, since an unreadable number leaves the
            // value null too and has already given its own reason.
            if (v[IUses].isNull() && problems.isEmpty()) problems << s("可用次数为空");
            if (!problems.isEmpty()) {
                itemRefusals.append({true, row.number, RowAction::Refuse, card, QString(), problems.join(s("；"))});
                continue;
            }
            ImportPlan::Work::Item it;
            it.code = code;
            // A missing name is taken from the product table, which is known to hold the code by
            // now. A missing amount becomes 0.
            it.name = v[IName].isNull() ? services.value(code) : v[IName].toString();
            it.paid = v[IPaid].toDouble();
            it.uses = v[IUses].toInt();
            it.at = v[IDate].toDateTime();
            // Rows of one service join: 3 uses and then 2 give one item of 5. The name, amount and
            // date stay those of the first row.
            auto& list = itemsOf[card];
            bool merged = false;
            for (auto& existing : list) {
                // The same service twice: one item with the uses added, as at registration.
                if (existing.code == it.code) { existing.uses += it.uses; merged = true; break; }
            }
            if (!merged) list.append(it);
        }
    }

    // The stored rows of the members the file would change.
    const bool update = options.existing == ExistingCards::Update;
    // Loaded only when existing members may be changed, and only for cards the file names, so a
    // small file does not hold the whole member table in memory.
    QHash<QString, QVector<QVariant>> stored;
    QHash<QString, QHash<QString, int>> storedItems;
    if (update) {
        QStringList cols;
        // Selecting in field order makes column f of the result the value of field f, which the
        // copying loop below depends on.
        for (int f = 0; f < FCount; ++f) cols << QLatin1Char('[') + fieldName(f) + QLatin1Char(']');
        Cursor c(db, QStringLiteral("select ") + cols.join(QLatin1Char(',')) + QStringLiteral(" from [会员信息]"));
        while (c.next()) {
            const QString card = c.value(0).toString();
            if (!rowsOfCard.contains(card)) continue;
            QVector<QVariant> row(FCount);
            for (int f = 0; f < FCount; ++f) row[f] = c.value(f);
            stored.insert(card, row);
        }
        Cursor items(db, QStringLiteral("select [会员卡号],[服务编号],[可用次数] from [会员计次充值]"));
        while (items.next()) {
            const QString card = items.value(0).toString();
            if (stored.contains(card)) storedItems[card][items.value(1).toString()] += items.value(2).toInt();
        }
    }

    // Every member row.
    QSet<QString> newLevels, newModes;
    for (int i = 0; i < rowCount; ++i) {
        // Asked on the first row and then every 2000 rows. Cancelling replaces the half-made plan
        // by an empty one with an error, so no partial result can be shown or imported.
        if (progress && i % 2000 == 0 && !progress(i, rowCount)) {
            plan = ImportPlan();
            plan.error = s("已取消。");
            return plan;
        }
        const SheetRow& row = sheet.rows[first + i];
        const QString& card = cards[i];
        ImportLine line{false, row.number, RowAction::Add, card, QString(), QString()};
        QStringList problems;
        ImportPlan::Work::Member m;
        m.v.resize(FCount);
        for (int f : present) {
            const int c = h.columnOf[f];
            // The spreadsheet may leave out empty cells at the end of a row; those fields stay
            // null.
            if (c >= row.cells.size()) continue;
            const Parsed p = parseCell(row.cells[c], kFields[f].kind, fieldName(f), sheet.date1904);
            if (!p.error.isEmpty()) problems << p.error;
            m.v[f] = p.value;
        }
        line.name = m.v[FName].toString();
        if (card.isEmpty()) problems.prepend(s("会员卡号为空"));
        if (line.name.isEmpty()) problems << s("会员姓名为空");
        // This and the next skip come before the problems are looked at, so a faulty cell in a row
        // that will not be written does not block the import.
        if (card == kWalkInCard) {
            line.action = RowAction::Skip;
            line.note = s("0000是默认会员，不导入");
            plan.lines.append(line);
            ++plan.skips;
            continue;
        }
        const bool exists = storedCards.contains(card);
        if (exists && !update) {
            // Kept as it is, whatever the row holds.
            line.action = RowAction::Skip;
            line.note = s("会员卡号已存在，跳过");
            plan.lines.append(line);
            ++plan.skips;
            continue;
        }
        // Every row sharing the card is refused, not just the later ones, as nothing tells which
        // is right.
        if (!card.isEmpty() && rowsOfCard.value(card).size() > 1)
            problems << s("会员卡号在文件中重复（%1）").arg(rowsText(rowsOfCard.value(card)));
        const QString level = m.v[FLevel].toString(), mode = m.v[FMode].toString();
        if (level == kWalkInLevel) problems << s("“无卡客户”只用于默认会员，不能作为会员卡等级");
        else if (!level.isEmpty() && !levelNames.contains(level)) {
            // With createMissing the name is only remembered here; runImport creates it before the
            // members are written. Rows skipped above never reach this point, so they create
            // nothing.
            if (options.createMissing) newLevels.insert(level);
            else problems << s("会员卡等级“%1”不存在").arg(level);
        }
        if (!mode.isEmpty() && !modeSet.contains(mode)) {
            if (options.createMissing) newModes.insert(mode);
            else problems << s("优惠方式“%1”不存在").arg(mode);
        }
        // These two apply to new members only. An existing member with a blank cell keeps the
        // level and mode already stored.
        if (!exists && level.isEmpty() && work->defaultLevel.isEmpty()) problems << s("没有可用的会员卡等级");
        if (!exists && mode.isEmpty() && work->defaultMode.isEmpty()) problems << s("优惠方式为空");
        // An introducer may be in the file or in the database. One in the file counts even if that
        // row is itself refused, since a refusal stops the whole import anyway.
        const QString introducer = m.v[FIntroducer].toString();
        if (!introducer.isEmpty()) {
            if (introducer == card) problems << s("介绍人不能是会员本人");
            else if (introducer == kWalkInCard) problems << s("默认会员0000不能作为介绍人");
            else if (!rowsOfCard.contains(introducer) && !storedCards.contains(introducer))
                problems << s("介绍人“%1”在文件和会员资料中都不存在").arg(introducer);
        }
        m.items = itemsOf.value(card);
        int itemUses = 0;
        if (exists) {
            m.storedItems = storedItems.value(card);
            // For an existing member the file's items replace stored ones of the same service and
            // the rest remain. With A 3 and B 4 stored and A 10 in the file, the sum is 10 + 4 =
            // 14.
            QHash<QString, int> after = m.storedItems;
            for (const auto& it : m.items) after[it.code] = it.uses;
            for (int u : after) itemUses += u;
        } else {
            for (const auto& it : m.items) itemUses += it.uses;
        }
        // The member's total must agree with the items it is made of, otherwise the row is
        // refused. New items of 10 and 5 allow 15 or a blank; a total without any items must be 0.
        if (!m.v[FUses].isNull() && m.v[FUses].toInt() != itemUses)
            problems << s("剩余次数（%1）与计次项目的可用次数合计（%2）不符").arg(m.v[FUses].toInt()).arg(itemUses);
        m.usesTotal = itemUses;
        if (!problems.isEmpty()) {
            line.action = RowAction::Refuse;
            line.note = problems.join(s("；"));
            plan.lines.append(line);
            ++plan.refusals;
            continue;
        }
        if (!exists) {
            m.action = RowAction::Add;
            ++plan.adds;
            plan.countItems += int(m.items.size());
            // The preview's sum covers new members only; adjustments to existing balances are not
            // part of it.
            if (m.v[FBalance].toDouble() > 0) plan.openingBalances += m.v[FBalance].toDouble();
            work->members.append(std::move(m));
            plan.lines.append(line);
            continue;
        }
        // An existing member: the columns the file gives that differ from what is stored.
        const QVector<QVariant>& old = stored.value(card);
        QStringList changedNames;
        for (int f : present) {
            // The card is the key and cannot differ, and the uses are derived from the items and
            // handled below. A null means a blank cell: it keeps the stored value, so an import
            // cannot clear a field.
            if (f == FCard || f == FUses || m.v[f].isNull()) continue;
            if (!sameValue(kFields[f].kind, old.value(f), m.v[f])) {
                m.changed << f;
                changedNames << fieldName(f);
            }
        }
        bool itemsChanged = false;
        // Only the number of uses is compared. A different name, amount or date for a service the
        // member already has is no change.
        for (const auto& it : m.items)
            if (!m.storedItems.contains(it.code) || m.storedItems.value(it.code) != it.uses) itemsChanged = true;
        if (itemsChanged) changedNames << s("计次项目");
        // The total is written only when it differs and the file has something to say about it. If
        // it gives neither changed items nor a total, a stored total that disagrees with the items
        // is left as it is.
        if (old.value(FUses).toInt() != itemUses && (itemsChanged || !m.v[FUses].isNull())) {
            m.writeUses = true;
            changedNames << fieldName(FUses);
        }
        if (m.changed.isEmpty() && !itemsChanged && !m.writeUses) {
            line.action = RowAction::Same;
            plan.lines.append(line);
            ++plan.same;
            continue;
        }
        m.action = RowAction::Change;
        m.storedBalance = old.value(FBalance).toDouble();
        // Unchanged items are dropped so that they are not counted in the preview.
        if (!itemsChanged) m.items.clear();
        line.action = RowAction::Change;
        line.note = s("修改：") + changedNames.join(s("、"));
        plan.lines.append(line);
        ++plan.changes;
        plan.countItems += int(m.items.size());
        work->members.append(std::move(m));
    }
    for (const ImportLine& l : itemRefusals) plan.lines.append(l);
    plan.refusals += int(itemRefusals.size());
    // Created in the order the file names them.
    for (int i = 0; i < rowCount; ++i) {
        // newLevels and newModes are hash sets without a stable order, so the file is walked again
        // to list the names by first appearance. runImport compares these lists with the
        // preview's, which needs the same order each time.
        const SheetRow& row = sheet.rows[first + i];
        const auto name = [&](int f) { const int c = h.columnOf[f]; return c >= 0 && c < row.cells.size() ? cellText(row.cells[c]) : QString(); };
        const QString level = name(FLevel), mode = name(FMode);
        if (newLevels.contains(level) && !plan.newLevels.contains(level)) plan.newLevels << level;
        if (newModes.contains(mode) && !plan.newModes.contains(mode)) plan.newModes << mode;
    }
    // Matches the service discount of 1 with which runImport creates a new level, so its members
    // get the same rate.
    for (const QString& l : plan.newLevels) work->levelRates.insert(l, 1.0);
    // Adding many doubles leaves tiny errors, which rounding the finished sum removes.
    plan.openingBalances = roundCent(plan.openingBalances);
    if (progress) progress(rowCount, rowCount);
    plan.work = work;
    return plan;
}

namespace {

// The next free whole-number code among texts (level and mode codes are free texts).
int nextCode(Database& db, const QString& sql)
{
    Cursor c(db, sql);
    int top = 0;
    while (c.next()) {
        bool ok = false;
        const int v = c.value(0).toString().toInt(&ok);
        if (ok && v > top) top = v;
    }
    return top + 1;
}

// Writes one row to the member's payment history. Opening balances, count items and balance
// adjustments all come through here, and for an adjustment downwards paid is negative. The given
// bonus amount is always 0.
void journal(Database& db, const QString& card, const QString& name, const QString& level, const QVariant& at, double paid,
             const QString& remark)
{
    db.exec(QStringLiteral("insert into [会员充值] ([会员卡号],[会员姓名],[会员卡等级],[交费日期],[交费金额],[优惠金额],[操作员],[备注]) "
                           "values(:hykh,:hyxm,:hyjb,:jfrq,:jfje,:yhje,:czy,:bz)"),
            {{QStringLiteral("hykh"), card},
             {QStringLiteral("hyxm"), name},
             {QStringLiteral("hyjb"), level},
             {QStringLiteral("jfrq"), at},
             {QStringLiteral("jfje"), paid},
             {QStringLiteral("yhje"), 0.0},
             {QStringLiteral("czy"), currentOperator()},
             {QStringLiteral("bz"), txt(remark)}});
}

// Records a new item twice: as a payment in the history and as the uses the member can spend. Both
// rows carry the same date, the file's or else the moment of the import.
void insertItem(Database& db, const QString& card, const QString& name, const QString& level, const ImportPlan::Work::Item& it,
                const QDateTime& moment)
{
    const QVariant at = it.at.isValid() ? it.at : moment;
    journal(db, card, name, level, at, it.paid, s("计次交费，项目：") + it.name + s("，次数：") + QString::number(it.uses));
    db.exec(QStringLiteral("insert into [会员计次充值] ([会员卡号],[服务编号],[服务名称],[交费金额],[可用次数],[交费日期]) "
                           "values(:hykh,:fwbh,:fwmc,:jfje,:kycs,:jfrq)"),
            {{QStringLiteral("hykh"), card},
             {QStringLiteral("fwbh"), it.code},
             {QStringLiteral("fwmc"), it.name},
             {QStringLiteral("jfje"), it.paid},
             {QStringLiteral("kycs"), it.uses},
             {QStringLiteral("jfrq"), at}});
}

const QString kOpeningRemark = QStringLiteral("期初余额（导入）");

// Writes a new member, the history rows that explain the opening balance and items, and a birthday
// reminder. Fields the file leaves out get defaults here: today's date for joining, "可用" for the
// state, and the level's rate for the discount. The caller must hold the transaction, as a failure
// midway would leave a member without the other rows.
void addMember(Database& db, const ImportPlan::Work& w, const ImportPlan::Work::Member& m, int birthdayDays, const QDateTime& moment)
{
    const auto& v = m.v;
    const QString card = v[FCard].toString(), name = v[FName].toString();
    const QString level = v[FLevel].isNull() ? w.defaultLevel : v[FLevel].toString();
    const QString mode = v[FMode].isNull() ? w.defaultMode : v[FMode].toString();
    const double balance = v[FBalance].toDouble();
    const QVariant expiry = v[FExpiry];
    // When the file gives no value for this column, an expiry date alone decides it: true with a
    // date, false without one.
    const bool hasExpiry = v[FHasExpiry].isNull() ? !expiry.isNull() : v[FHasExpiry].toBool();
    const QString occupation = v[FOccupation].toString();
    const QDate birth = v[FBirth].toDate();
    // Blank text fields are stored as empty strings, not as nulls.
    const auto text = [&](int f) { return txt(v[f].toString()); };
    db.exec(QStringLiteral("insert into [会员信息] ([会员卡号],[会员姓名],[会员卡等级],[会员密码],[优惠方式],[会员积分],[当前状态],[卡内余额],"
                           "[累计消费],[剩余次数],[是否永久],[有效日期],[自动升级],[备注],[性别],[出生日期],[单位职业],[联系电话],[固定电话],"
                           "[电子邮件],[证件类型],[证件号码],[联系地址],[其它信息],[加入日期],[介绍人],[会员照片],[备注信息],[会员折扣]) "
                           "values(:hykh,:hyxm,:hykjb,'',:yhfs,:hyjf,:dqzt,:knye,:ljxf,:sycs,:sfyj,:yxrq,:zdsj,:bz,:xb,:csrq,:dwzy,:lxdh,:gddh,"
                           ":dzyj,:zjlx,:zjhm,:lxdz,:qtxx,:jrrq,:jsr,:hyzp,:bzxx,:hyzk)"),
            {{QStringLiteral("hykh"), card},
             {QStringLiteral("hyxm"), name},
             {QStringLiteral("hykjb"), level},
             {QStringLiteral("yhfs"), mode},
             {QStringLiteral("hyjf"), v[FPoints].toInt()},
             {QStringLiteral("dqzt"), v[FState].isNull() ? s("可用") : v[FState].toString()},
             {QStringLiteral("knye"), balance},
             {QStringLiteral("ljxf"), v[FSpent].toDouble()},
             {QStringLiteral("sycs"), m.usesTotal},
             {QStringLiteral("sfyj"), hasExpiry},
             {QStringLiteral("yxrq"), expiry},
             // An imported card keeps the level the file gives until someone turns the rule on.
             {QStringLiteral("zdsj"), v[FAuto].isNull() ? false : v[FAuto].toBool()},
             {QStringLiteral("bz"), text(FRemark)},
             {QStringLiteral("xb"), text(FSex)},
             {QStringLiteral("csrq"), v[FBirth]},
             {QStringLiteral("dwzy"), occupation.isEmpty() ? kNotFilled : occupation},
             {QStringLiteral("lxdh"), text(FMobile)},
             {QStringLiteral("gddh"), text(FPhone)},
             {QStringLiteral("dzyj"), text(FEmail)},
             {QStringLiteral("zjlx"), v[FIdKind].isNull() ? s("身份证") : v[FIdKind].toString()},
             {QStringLiteral("zjhm"), text(FIdNumber)},
             {QStringLiteral("lxdz"), text(FAddress)},
             {QStringLiteral("qtxx"), text(FOther)},
             {QStringLiteral("jrrq"), v[FJoined].isNull() ? QVariant(moment.date()) : v[FJoined]},
             {QStringLiteral("jsr"), text(FIntroducer)},
             {QStringLiteral("hyzp"), text(FPhoto)},
             {QStringLiteral("bzxx"), text(FNote)},
             {QStringLiteral("hyzk"), v[FDiscount].isNull() ? w.levelRates.value(level, 1.0) : v[FDiscount].toDouble()}});
    // A balance of 0 gets no history row. A positive one does, so that the balance on the card can
    // be traced to an entry.
    if (balance > 0) journal(db, card, name, level, moment, balance, kOpeningRemark);
    for (const auto& it : m.items) insertItem(db, card, name, level, it, moment);
    // Written for members without a birth date too, because changeMember only updates this row and
    // would find none when the date is filled in later.
    db.exec(QStringLiteral("insert into [事件提醒] ([会员卡号],[会员姓名],[提醒状态],[提醒方式],[提醒格式],[提醒时间],[提醒内容],[联系结果]) "
                           "values(:hykh,:hyxm,:txzt,:txfs,:txgs,:txsj,:txnr,:lxjg)"),
            {{QStringLiteral("hykh"), card},
             {QStringLiteral("hyxm"), name},
             {QStringLiteral("txzt"), s("1:未联系")},
             {QStringLiteral("txfs"), kBirthdayMethod},
             {QStringLiteral("txgs"), txt(birthdayFormat(birth))},
             {QStringLiteral("txsj"), birthdayWording(birthdayDays)},
             {QStringLiteral("txnr"), s("生日提醒")},
             {QStringLiteral("lxjg"), txt(QString())}});
}

// Writes just the fields planImport found to differ, then the history and items that depend on
// them. The order matters: the member row is updated first, since the name and level for the
// history are read back from it.
void changeMember(Database& db, const ImportPlan::Work& w, const ImportPlan::Work::Member& m, const QDateTime& moment)
{
    const auto& v = m.v;
    const QString card = v[FCard].toString();
    QStringList sets;
    Params p{{QStringLiteral("hykh"), card}};
    bool discountSet = false;
    for (int f : m.changed) {
        // The parameter is named after the field's index, such as v6, because the columns
        // themselves have Chinese names. The index also keeps the names distinct.
        const QString param = QStringLiteral("v%1").arg(f);
        sets << QStringLiteral("[%1]=:%2").arg(fieldName(f), param);
        QVariant value = v[f];
        if (kFields[f].kind == KText || kFields[f].kind == KRef || kFields[f].kind == KLong) value = txt(value.toString());
        p.append({param, value});
        discountSet = discountSet || f == FDiscount;
    }
    if (m.changed.contains(FLevel) && !discountSet) {
        // A new level brings its service rate, as in the member window.
        sets << QStringLiteral("[会员折扣]=:hyzk");
        p.append({QStringLiteral("hyzk"), w.levelRates.value(v[FLevel].toString(), 1.0)});
    }
    if (m.writeUses) {
        sets << QStringLiteral("[剩余次数]=:sycs");
        p.append({QStringLiteral("sycs"), m.usesTotal});
    }
    // There is nothing to set when only items changed and the total stayed equal, for example one
    // service up by 2 and another down by 2; an update without columns would be invalid SQL.
    if (!sets.isEmpty())
        db.exec(QStringLiteral("update [会员信息] set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where [会员卡号]=:hykh"), p);

    // Read after the update, so history rows carry the new name and level if the file changed
    // them.
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select [会员姓名],[会员卡等级] from [会员信息] where [会员卡号]=:hykh"), {{QStringLiteral("hykh"), card}}, nullptr, &rows);
    const QString name = rows.value(0).value(0).toString(), level = rows.value(0).value(1).toString();
    if (m.changed.contains(FBalance)) {
        // The history gets the difference, not the new balance: from 100 to 80 is an entry of -20,
        // and the remark keeps the old amount. A stored null that becomes 0 is a change without a
        // difference and gets no entry.
        const double diff = roundCent(v[FBalance].toDouble() - m.storedBalance);
        if (diff != 0)
            journal(db, card, name, level, moment, diff, s("导入调整余额（原余额%1）").arg(money2(m.storedBalance)));
    }
    // A service new to the member is inserted with its payment entry. For one already there only
    // the uses are set to the file's number; no payment is recorded. Stored services the file does
    // not name are untouched.
    for (const auto& it : m.items) {
        if (!m.storedItems.contains(it.code)) {
            insertItem(db, card, name, level, it, moment);
        } else if (m.storedItems.value(it.code) != it.uses) {
            db.exec(QStringLiteral("update [会员计次充值] set [可用次数]=:kycs where [会员卡号]=:hykh and [服务编号]=:fwbh"),
                    {{QStringLiteral("kycs"), it.uses}, {QStringLiteral("hykh"), card}, {QStringLiteral("fwbh"), it.code}});
        }
    }
    // The reminder keeps its own text form of the birthday, so it has to follow the new date.
    if (m.changed.contains(FBirth))
        db.exec(QStringLiteral("update [事件提醒] set [提醒格式]=:txgs where [会员卡号]=:hykh and [提醒方式]=:txfs"),
                {{QStringLiteral("txgs"), txt(birthdayFormat(v[FBirth].toDate()))}, {QStringLiteral("hykh"), card},
                 {QStringLiteral("txfs"), kBirthdayMethod}});
}

} // namespace

// Imports all or nothing. The optional preview is the plan the user agreed to; it is compared with
// a fresh one but never written itself. A cancelled import sets cancelled and leaves done false
// with no error text, so callers should test for it separately.
ImportOutcome runImport(Database& db, const ImportSource& source, const ImportOptions& options, const ImportPlan* preview,
                        const ImportProgress& progress)
{
    ImportOutcome out;
    try {
        // Every early return below leaves before the commit, which is what keeps a refused or
        // cancelled import from leaving rows behind.
        Transaction tx(db);
        // Planned again inside the transaction, as cards, levels or balances may have changed
        // since the preview. No progress is passed, so this step cannot be cancelled.
        out.plan = planImport(db, source, options);
        const ImportPlan& plan = out.plan;
        // Has to come before any use of plan.work, which is not set in a plan with an error.
        if (!plan.error.isEmpty()) { out.error = plan.error; return out; }
        if (plan.refusals > 0) {
            out.error = s("有%1行被拒绝，没有导入任何会员：请改正文件后再导入。").arg(plan.refusals);
            return out;
        }
        // Compares the counts and the names to be created, not each value. If another user added
        // one of the cards in the meantime, for example, adds falls by one and the import stops.
        if (preview && (preview->adds != plan.adds || preview->changes != plan.changes || preview->skips != plan.skips ||
                        preview->newLevels != plan.newLevels || preview->newModes != plan.newModes)) {
            out.error = s("预览之后会员资料有了变动，没有导入任何会员：请重新预览后再导入。");
            return out;
        }
        // Levels and modes are created before the members, whose rows refer to them by name. The
        // next free code is read once and counted up from there.
        if (!plan.newLevels.isEmpty()) {
            int code = nextCode(db, QStringLiteral("select [会员卡编号] from [储值卡等级]"));
            for (const QString& l : plan.newLevels)
                db.exec(QStringLiteral("insert into [储值卡等级] ([会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）]) "
                                       "values(:hykbh,:hykjb,1,1,0,0)"),
                        {{QStringLiteral("hykbh"), QString::number(code++)}, {QStringLiteral("hykjb"), l}});
        }
        if (!plan.newModes.isEmpty()) {
            // A mode known only by its name gets fixed settings: the DepositBonus kind with an
            // amount of 1. Its description is generated from the same values.
            int code = nextCode(db, QStringLiteral("select [编号] from [优惠方式]"));
            for (const QString& m : plan.newModes)
                db.exec(QStringLiteral("insert into [优惠方式] ([编号],[优惠名称],[优惠种类],[优惠量],[累计消费],[转换现金],[优惠说明],[优惠编号]) "
                                       "values(:bh,:yhmc,:yhzl,1,0,0,:yhsm,1)"),
                        {{QStringLiteral("bh"), QString::number(code++)},
                         {QStringLiteral("yhmc"), m},
                         {QStringLiteral("yhzl"), modeKindText(DepositBonus)},
                         {QStringLiteral("yhsm"), modeDescription(DepositBonus, QStringLiteral("1"), 0, 0)}});
        }
        const int birthdayDays = db.scalar(QStringLiteral("select [生日提醒天数] from [提醒项目]")).toInt();
        const ImportPlan::Work& w = *plan.work;
        const QDateTime moment = now();  // one moment for every row of the import
        const int total = int(w.members.size());
        for (int i = 0; i < total; ++i) {
            // Asked every 500 members. The members already written in this run are still
            // uncommitted, so cancelling here keeps none of them.
            if (progress && i % 500 == 0 && !progress(i, total)) { out.cancelled = true; return out; }
            const auto& m = w.members[i];
            // The plan puts only adds and changes into members, so whatever is not an add is a
            // change.
            if (m.action == RowAction::Add) addMember(db, w, m, birthdayDays, moment);
            else changeMember(db, w, m, moment);
        }
        // The last chance to cancel: nothing is in the file before this commit.
        if (progress && !progress(total, total)) { out.cancelled = true; return out; }
        tx.commit();
        out.done = true;
    } catch (const DbError& e) {
        // A database error anywhere above, the commit included, ends here. The plan stays in the
        // outcome, but done is false and error tells why.
        out.done = false;
        out.error = e.text();
    }
    return out;
}

// The preview as plain text: counts first, then each refused row with its reasons. A plan with an
// error has no meaningful counts, so the error stands alone.
QString planSummary(const ImportPlan& plan, const ImportOptions& options)
{
    QStringList l;
    if (!plan.error.isEmpty()) return plan.error;
    l << s("识别的列：") + plan.columns.join(s("、"));
    if (!plan.unknownColumns.isEmpty()) l << s("未识别的列（不导入）：") + plan.unknownColumns.join(s("、"));
    for (const QString& n : plan.notes) l << n;
    l << s("新增会员：%1位（期初余额合计%2元，计次项目%3项）").arg(plan.adds).arg(money2(plan.openingBalances)).arg(plan.countItems);
    if (options.existing == ExistingCards::Update) l << s("已有会员：修改%1位，无变化%2位").arg(plan.changes).arg(plan.same);
    l << s("跳过：%1行").arg(plan.skips);
    if (!plan.newLevels.isEmpty()) l << s("将新建的会员卡等级：") + plan.newLevels.join(s("、"));
    if (!plan.newModes.isEmpty()) l << s("将新建的优惠方式：") + plan.newModes.join(s("、"));
    l << s("被拒绝：%1行").arg(plan.refusals);
    for (const ImportLine& line : plan.lines) {
        // Only refusals are listed one by one, since they are what the user must correct; other
        // verdicts appear in the counts above.
        if (line.action != RowAction::Refuse) continue;
        // Member and item rows are numbered within their own sheet or file, so the line says which
        // of the two is meant. The card is left out when it is blank, which may be the very reason
        // for the refusal.
        l << s("  %1第%2行%3：%4")
                 .arg(line.item ? s("计次项目") : s("会员资料"))
                 .arg(line.row)
                 .arg(line.card.isEmpty() ? QString() : s("（卡号%1）").arg(line.card))
                 .arg(line.note);
    }
    return l.join(QLatin1Char('\n'));
}

} // namespace qv
