/*
 * Exports members, optionally filtered by a search text, together with their count items, as one
 * workbook with two sheets or as CSV. Both tables are read into memory before a file is touched,
 * members first, because the card numbers kept from them decide which items go along. The path's
 * suffix then picks the writer. Each writer fills a temporary file and puts it in the target's
 * place at the end, and a failure comes back as text in the outcome with done not set.
 */
#include "members/member_export.h"

#include "data/dataset.h"
#include "data/db.h"
#include "data/values.h"
#include "members/member_import.h"
#include "reports/xlsx_export.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <xlsxwriter.h>

namespace qv {

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }

// Brackets each name for the select list, so 备注 becomes [备注].
QStringList bracketed(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns) out << QLatin1Char('[') + c + QLatin1Char(']');
    return out;
}

// A stored date or date-time ("yyyy-MM-dd HH:mm:ss") read straight from its digits.
bool storedMoment(const QVariant& v, lxw_datetime* d)
{
    // Accepts only text of exactly 19 characters with the date separators in place; other values
    // return false and go through the slower conversions at the callers. On false, d may be partly
    // filled and must not be used.
    if (v.typeId() != QMetaType::QString) return false;
    const QString t = v.toString();
    if (t.size() != 19 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-') || t.at(10) != QLatin1Char(' ')) return false;
    // Reads n digits from position at. A non-digit gives -1, which the range checks at the end
    // reject.
    const auto num = [&](int at, int n) {
        int x = 0;
        for (int i = at; i < at + n; ++i) {
            const ushort u = t.at(i).unicode();
            if (u < '0' || u > '9') return -1;
            x = x * 10 + (u - '0');
        }
        return x;
    };
    d->year = num(0, 4); d->month = num(5, 2); d->day = num(8, 2);
    d->hour = num(11, 2); d->min = num(14, 2); d->sec = num(17, 2);
    // The calendar is checked as well as the digits, so 30 February is refused.
    return d->year > 0 && QDate::isValid(d->year, d->month, d->day) && d->hour >= 0 && d->hour < 24 && d->min >= 0 && d->min < 60 &&
           d->sec >= 0 && d->sec < 60;
}

// What a cell shows: dates as yyyy-MM-dd (date-times with the time), money with two decimals,
// yes/no as 是/否.
QString cellText(const QVariant& v, ColumnKind kind)
{
    // Null gives an empty text before the switch; otherwise an empty money cell would show as 0.00
    // and an empty yes/no as 否.
    if (v.isNull() || !v.isValid()) return {};
    switch (kind) {
    case ColumnKind::Date: case ColumnKind::DateTime: {
        lxw_datetime d;
        // Text already in the stored form is passed on without conversion; a Date column keeps its
        // first 10 characters. Other values are converted, and one that is no valid date is shown
        // as stored instead of being lost.
        if (storedMoment(v, &d)) return kind == ColumnKind::Date ? v.toString().left(10) : v.toString();
        if (kind == ColumnKind::Date) { const QDate date = dateOf(v); return date.isValid() ? showDate(date) : v.toString(); }
        const QDateTime t = dateTimeOf(v);
        return t.isValid() ? dbDateTime(t) : v.toString();
    }
    case ColumnKind::Money: return money2(v.toDouble());
    case ColumnKind::Number: return shortNumber(v.toDouble());
    case ColumnKind::Integer: return QString::number(v.toLongLong());
    case ColumnKind::YesNo: return v.toBool() ? s("是") : s("否");
    default: return v.toString();
    }
}

// Quotes only where needed: for commas, quotes, line breaks and outer spaces that a reader might
// trim. Inner quotes are doubled, so 5" pipe is written as "5"" pipe".
QByteArray csvField(const QString& t)
{
    const bool quote = t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
                       t.contains(QLatin1Char('\r')) || t != t.trimmed();
    if (!quote) return t.toUtf8();
    QString q = t;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + q.toUtf8() + '"';
}

// Columns, kinds and the cells of each row run in parallel by index. The caller sets the columns
// and readTable adds the kinds and rows, so the select list must name the same columns in the same
// order.
struct Table {
    QStringList columns;
    QVector<ColumnKind> kinds;
    QVector<QVector<QVariant>> rows;
};

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed export
// leaves an existing file as it was.
bool writeCsv(const Table& t, const QString& path, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = s("无法写入文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    QByteArray out("\xEF\xBB\xBF");  // Excel reads the Chinese titles right only with the BOM
    QByteArray line;
    for (int c = 0; c < t.columns.size(); ++c) out += (c ? "," : "") + csvField(t.columns[c]);
    out += "\r\n";
    for (const auto& row : t.rows) {
        line.clear();
        for (int c = 0; c < row.size(); ++c) {
            if (c) line += ',';
            line += csvField(cellText(row[c], t.kinds[c]));
        }
        out += line + "\r\n";
        // Passes the text on whenever it exceeds 4 MiB, so a large table is not held a second time
        // as one CSV text.
        if (out.size() > (1 << 22)) { f.write(out); out.clear(); }
    }
    f.write(out);
    // Write errors surface here too: QSaveFile remembers a failed write and commit then returns
    // false.
    if (!f.commit()) {
        *error = s("无法写入文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// Rows must be written from top to bottom, because the workbook is opened in constant_memory mode,
// where a row is flushed once a later one begins. The formats belong to the workbook and are freed
// with it.
void writeSheet(lxw_workbook* wb, const char* name, const Table& t)
{
    lxw_worksheet* ws = workbook_add_worksheet(wb, name);
    lxw_format* header = workbook_add_format(wb);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");  // card numbers and telephones stay texts when edited
    for (int c = 0; c < t.columns.size(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), t.columns[c].toUtf8().constData(), header);
        const ColumnKind k = t.kinds[c];
        const double width = k == ColumnKind::Date ? 12 : k == ColumnKind::DateTime ? 20 : k == ColumnKind::Text ? 14 : 10;
        // The width is the larger of the kind's default and what the title needs. A four-character
        // title needs 4 × 2.2 + 2 = 10.8, which widens a money column from 10 but leaves a text
        // column at 14.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max<double>(width, t.columns[c].size() * 2.2 + 2), nullptr);
    }
    lxw_row_t r = 1;
    for (const auto& row : t.rows) {
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row[c];
            // Nulls are left as empty cells, not written as zeros.
            if (v.isNull() || !v.isValid()) continue;
            const lxw_col_t col = lxw_col_t(c);
            switch (t.kinds[c]) {
            case ColumnKind::Money: worksheet_write_number(ws, r, col, v.toDouble(), money); break;
            case ColumnKind::Number: case ColumnKind::Integer: worksheet_write_number(ws, r, col, v.toDouble(), nullptr); break;
            case ColumnKind::Date: case ColumnKind::DateTime: {
                lxw_datetime d{};
                // Dates are written as real date values so that the sheet can sort and calculate
                // with them. The stored text is tried first, then the general conversion; what
                // neither can read is kept as plain text.
                bool ok = storedMoment(v, &d);
                if (!ok) {
                    const QDateTime dt = dateTimeOf(v);
                    if ((ok = dt.isValid())) d = xlsx::toLxw(dt);
                }
                if (ok) {
                    worksheet_write_datetime(ws, r, col, &d, t.kinds[c] == ColumnKind::Date ? date : dateTime);
                } else {
                    worksheet_write_string(ws, r, col, v.toString().toUtf8().constData(), nullptr);
                }
                break;
            }
            default: {
                // Yes/no columns come here along with texts, so they appear as 是 or 否 just as in
                // the CSV.
                const QString cell = cellText(v, t.kinds[c]);
                if (!cell.isEmpty()) worksheet_write_string(ws, r, col, cell.toUtf8().constData(), text);
            }
            }
        }
        ++r;
    }
}

bool writeWorkbook(const Table& members, const Table& items, const QString& path, QString* error)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    // Written beside the target and moved over it only when whole.
    const QString temp = target + QStringLiteral(".part");
    // Clears a leftover from an interrupted export.
    QFile::remove(temp);
    lxw_workbook_options options{};
    // Keeps memory use low for large tables by holding only the current row, at the price of the
    // strict row order in writeSheet.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(temp.toUtf8().constData(), &options);
    if (!wb) {
        *error = s("无法写入文件“%1”。").arg(path);
        return false;
    }
    writeSheet(wb, "会员信息", members);
    writeSheet(wb, "计次项目", items);
    // The file is actually assembled here, so most write failures show up in this result. The call
    // also frees the workbook, on failure too; wb must not be used afterwards.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(temp);
        *error = s("无法写入文件“%1”：%2").arg(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    // QFile::rename does not overwrite, so the old file has to go first. If it cannot be removed,
    // the rename fails and the temporary file is deleted.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        *error = s("无法写入文件“%1”：文件可能正被其他程序使用。").arg(path);
        return false;
    }
    return true;
}

// Appends the rows that keep accepts. A row is moved into the table after keep returns, so keep
// must copy what it wants to remember. The table's kinds must be empty at the start, or they would
// no longer line up with the columns.
void readTable(Database& db, const QString& sql, Table* t, const std::function<bool(const QVector<QVariant>&)>& keep)
{
    Cursor c(db, sql);
    const int n = c.columnCount();
    for (int i = 0; i < n; ++i) t->kinds << c.columnKind(i);
    while (c.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) row[i] = c.value(i);
        if (keep(row)) t->rows.append(std::move(row));
    }
}

} // namespace

// One list serves as select list, title row and the names the search is bound to, so a column
// added here appears in all three. The card number must stay first, since exportMembers reads it
// from index 0.
const QStringList& exportColumns()
{
    static const QStringList c{s("会员卡号"), s("会员姓名"), s("性别"), s("出生日期"), s("联系电话"), s("固定电话"), s("联系地址"),
                               s("会员卡等级"), s("优惠方式"), s("卡内余额"), s("会员积分"), s("累计消费"), s("剩余次数"), s("加入日期"),
                               s("是否永久"), s("有效日期"), s("自动升级"), s("当前状态"), s("介绍人"), s("单位职业"), s("电子邮件"),
                               s("证件类型"), s("证件号码"), s("其它信息"), s("会员折扣"), s("备注"), s("备注信息"), s("会员照片")};
    return c;
}

// The card number comes first here as well, for matching items to the exported members.
const QStringList& exportItemColumns()
{
    static const QStringList c{s("会员卡号"), s("服务编号"), s("服务名称"), s("可用次数"), s("交费金额"), s("交费日期")};
    return c;
}

ExportOutcome exportMembers(Database& db, const QString& path, const QString& filterText)
{
    ExportOutcome out;
    Table members, items;
    members.columns = exportColumns();
    items.columns = exportItemColumns();
    QSet<QString> cards;
    try {
        const QString text = trimmed(filterText);
        // The member list's search: card number or name contains the text.
        const RowFilter::Test test = text.isEmpty() ? RowFilter::Test() : RowFilter::cardOrName(text).bind(exportColumns());
        readTable(db, QStringLiteral("select ") + bracketed(exportColumns()).join(QLatin1Char(',')) +
                          QStringLiteral(" from [会员信息] order by [会员卡号]"),
                  &members, [&](const QVector<QVariant>& row) {
                      // With an empty search text the test stays empty and every member is kept.
                      if (test && !test(row)) return false;
                      // Remembers the kept cards for the item query below, which therefore has to
                      // run second.
                      cards.insert(row.at(0).toString());
                      return true;
                  });
        // Reads the items of all members and drops those whose card was not kept, so the filter is
        // applied in one place only.
        readTable(db, QStringLiteral("select ") + bracketed(exportItemColumns()).join(QLatin1Char(',')) +
                          QStringLiteral(" from [会员计次充值] order by [会员卡号],[交费日期],[服务编号]"),
                  &items, [&](const QVector<QVariant>& row) { return cards.contains(row.at(0).toString()); });
    } catch (const DbError& e) {
        // A database error ends the export before an output file has been opened.
        out.error = e.text();
        return out;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is compared in lower case, so XLSX counts too. Anything else, even no suffix, is
    // written as CSV.
    if (suffix == QLatin1String("xlsx")) {
        if (!writeWorkbook(members, items, path, &out.error)) return out;
    } else {
        if (!writeCsv(members, path, &out.error)) return out;
        const QString itemsPath = countItemsFileFor(path);
        // An older count-items file of the same name would be read with this export: it is replaced too.
        if (!items.rows.isEmpty() || QFileInfo::exists(itemsPath)) {
            if (!writeCsv(items, itemsPath, &out.error)) return out;
            // Set only when a second CSV was written; a workbook carries the items on its own
            // sheet.
            out.itemsFile = itemsPath;
        }
    }
    // Reached only after each needed file was written. The counts are those after filtering.
    out.done = true;
    out.members = int(members.rows.size());
    out.items = int(items.rows.size());
    return out;
}

} // namespace qv
