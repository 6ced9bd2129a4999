/*
 * Reads spreadsheet files into SheetTable rows of cells. readSpreadsheet loads the whole file,
 * checks it and chooses the reader by the leading bytes before the suffix: zip content goes to
 * readXlsx, and text to readCsv, which decodes it through decodeText. readXlsx follows the
 * relationships from the package to the workbook and its worksheets, loads the shared strings
 * first, because cells refer to them by index, and passes each sheet to readSheet. Both readers
 * drop rows without content, stop at maxRows and set truncated. They report failure as false with
 * a message in error.
 */
#include "members/spreadsheet.h"

#include "members/zip_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>
#include <iconv.h>

namespace qv {

namespace {

// The largest worksheet part read (held in memory while it is read): some 500 000 rows of a
// member list.
constexpr qint64 kLargestSheet = qint64(512) << 20;

// A workbook part's path: relative to the folder of the part that names it, or from the root.
QString resolvePart(const QString& base, const QString& target)
{
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QStringList parts = base.split(QLatin1Char('/'));
    // Drops the file name of the base: "xl/workbook.xml" with "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml". An empty base splits into one empty element, which goes here
    // too.
    parts.removeLast();
    for (const QString& p : target.split(QLatin1Char('/'))) {
        if (p == QLatin1String("..")) { if (!parts.isEmpty()) parts.removeLast(); }
        else if (p != QLatin1String(".") && !p.isEmpty()) parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

// Id → target of a part's relationships file (empty when the part has none).
QHash<QString, QPair<QString, QString>> relationships(const ZipArchive& zip, const QString& part)
{
    QHash<QString, QPair<QString, QString>> out;
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    // The relationships of "xl/workbook.xml" stand in "xl/_rels/workbook.xml.rels"; an empty part
    // name yields "_rels/.rels", the file of the package itself.
    const QString rels = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QByteArray bytes;
    QString ignored;
    // A file that cannot be read counts as having no relationships and its message is dropped;
    // readXlsx then tries the usual paths or reports the first sheet as not found.
    if (!zip.contains(rels) || !zip.read(rels, &bytes, &ignored)) return out;
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"Relationship") {
            const auto a = x.attributes();
            out.insert(a.value(QLatin1String("Id")).toString(), {a.value(QLatin1String("Type")).toString(), resolvePart(part, a.value(QLatin1String("Target")).toString())});
        }
    }
    return out;
}

// The text of an <si> or <is> element: its <t> parts, without the phonetic runs (<rPh>).
QString richText(QXmlStreamReader& x)
{
    // The reader stands on the start tag whose name is kept here, and the loop leaves it on the
    // matching end tag, so the caller can go on with the next element. Several runs are joined: t
    // parts "ab" and "c" give "abc".
    const QString element = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh") ++phonetic;
            else if (x.name() == u"t" && phonetic == 0) text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh") --phonetic;
            else if (x.name() == element) break;
        }
    }
    return text;
}

// Appends one entry for each si element, even an empty one, since cells refer to the strings by
// position and a skipped entry would shift those after it. Errors are checked after the loop,
// because atEnd is also true once the parser has failed.
bool sharedStrings(const ZipArchive& zip, const QString& part, QVector<QString>* out, QString* error)
{
    QByteArray bytes;
    if (!zip.read(part, &bytes, error)) return false;
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"si") out->append(richText(x));
    }
    if (x.hasError()) {
        *error = QStringLiteral("Excel工作簿中的共享文字已损坏，无法读取。");
        return false;
    }
    return true;
}

// Column of a cell reference ("AB12" → 27), -1 when there are no letters.
int columnOf(QByteArrayView ref)
{
    int col = 0, letters = 0;
    for (const char c : ref) {
        // Letters are digits from 1 to 26 in base 26: "AB" gives 1, then 1 × 26 + 2 = 28, and the
        // result is one less because columns count from 0.
        if (c >= 'A' && c <= 'Z') col = col * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z') col = col * 26 + (c - 'a' + 1);
        else break;
        if (++letters > 3) return -1;
    }
    return letters ? col - 1 : -1;
}

// XML text with its entities replaced.
QString xmlText(QByteArrayView raw)
{
    if (!raw.contains('&')) return QString::fromUtf8(raw);
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') { out += raw[i]; continue; }
        const qsizetype semi = raw.indexOf(';', i);
        // Text that is no known entity stays as written: an ampersand with no semicolon after it
        // is copied alone, and further down an unknown name is copied whole.
        if (semi < 0) { out += raw[i]; continue; }
        const QByteArrayView e = raw.sliced(i + 1, semi - i - 1);
        if (e == "amp") out += '&';
        else if (e == "lt") out += '<';
        else if (e == "gt") out += '>';
        else if (e == "quot") out += '"';
        else if (e == "apos") out += '\'';
        else if (e.startsWith('#')) {
            bool ok = false;
            // Both "#65" and "#x41" give code 65, the letter A.
            const uint code = e.startsWith("#x") || e.startsWith("#X") ? e.sliced(2).toUInt(&ok, 16) : e.sliced(1).toUInt(&ok, 10);
            if (!ok) { out += raw.sliced(i, semi - i + 1).toByteArray(); }
            else out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1).toUtf8();
        } else {
            out += raw.sliced(i, semi - i + 1).toByteArray();
        }
        i = semi;
    }
    return QString::fromUtf8(out);
}

// The value of attribute `name` among a tag's attributes (empty when absent).
QByteArrayView attribute(QByteArrayView attrs, QByteArrayView name)
{
    qsizetype i = 0;
    while (i < attrs.size()) {
        while (i < attrs.size() && (attrs[i] == ' ' || attrs[i] == '\t' || attrs[i] == '\r' || attrs[i] == '\n')) ++i;
        const qsizetype eq = attrs.indexOf('=', i);
        if (eq < 0) break;
        QByteArrayView key = attrs.sliced(i, eq - i).trimmed();
        // The namespace prefix is cut off, so "r:id" answers to "id".
        if (const qsizetype colon = key.indexOf(':'); colon >= 0) key = key.sliced(colon + 1);
        qsizetype q = eq + 1;
        while (q < attrs.size() && attrs[q] == ' ') ++q;
        if (q >= attrs.size()) break;
        const char quote = attrs[q];
        // The value ends at the same quote character that opened it, so the other kind may stand
        // inside. The result is a view into the caller's bytes, with entities left as written.
        const qsizetype close = attrs.indexOf(quote, q + 1);
        if (close < 0) break;
        if (key == name) return attrs.sliced(q + 1, close - q - 1);
        i = close + 1;
    }
    return {};
}

// The cells of a worksheet part. Its XML is scanned directly (sheets hold millions of cells):
// rows, cells with their position and type, values, inline strings without phonetic runs.
bool readSheet(const QByteArray& bytes, const QVector<QString>& strings, SheetTable* sheet, int maxRows, QString* error)
{
    // The scan keeps its place in flags instead of a tree, and a row or cell tag out of turn ends
    // the read as damaged. finishCell puts a cell into the current row and finishRow puts the row
    // into the sheet. type and numberValue are views into bytes, which must stay unchanged during
    // the call.
    const QString damaged = QStringLiteral("Excel工作表的内容已损坏，无法读取（%1）。");
    const char* const data = bytes.constData();
    const qsizetype n = bytes.size();
    SheetRow row;
    bool inRow = false, inCell = false, inInline = false, sawData = false, sawEnd = false;
    int phonetic = 0;
    int lastRow = 0, nextColumn = 0, col = 0;
    QByteArrayView type;
    QString value;
    QByteArrayView numberValue;  // a number's digits, read without making a text
    bool hasValue = false;
    qsizetype i = 0;
    const auto finishRow = [&] {
        bool any = false;
        for (const SheetCell& c : row.cells) any = any || !c.isEmpty();
        if (any) sheet->rows.append(std::move(row));
        // A fresh row makes the variable usable again after the move, and clears the cells of a
        // row that was not kept.
        row = SheetRow();
        inRow = false;
    };
    const auto finishCell = [&]() -> bool {
        inCell = false;
        // A cell with formatting only has no value and adds nothing.
        if (!hasValue) return true;
        SheetCell cell;
        if (type == "s") {
            bool ok = false;
            const int k = value.toInt(&ok);
            if (!ok || k < 0 || k >= strings.size()) {
                *error = QStringLiteral("工作表引用了不存在的共享文字，文件可能已损坏。");
                return false;
            }
            cell.kind = SheetCell::Text;
            cell.text = strings.at(k);
        } else if (type == "str" || type == "inlineStr" || type == "d") {
            cell.kind = SheetCell::Text;
            cell.text = value;
        } else if (type == "b") {
            cell.kind = SheetCell::Boolean;
            cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
            cell.text = cell.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == "e") {
            cell.kind = SheetCell::Error;
            cell.text = value;
        } else {
            bool ok = false;
            cell.number = numberValue.toDouble(&ok);
            if (!ok) {
                *error = QStringLiteral("工作表第%1行有一个数字无法读取，文件可能已损坏。").arg(row.number);
                return false;
            }
            cell.kind = SheetCell::Number;
        }
        // Cells lie at their column index: with A and C filled, col 2 grows the row to 3 cells and
        // the middle one stays empty. The row only grows, so a cell out of order cannot cut off
        // later ones.
        if (row.cells.size() <= col) row.cells.resize(col + 1);
        row.cells[col] = std::move(cell);
        return true;
    };
    while (i < n) {
        const char* lt = static_cast<const char*>(memchr(data + i, '<', size_t(n - i)));
        if (!lt) break;
        const qsizetype open = lt - data;
        if (open + 1 < n && data[open + 1] == '!') {
            // A comment or CDATA; text outside values is not kept.
            const bool comment = bytes.mid(open, 4) == "<!--";
            const qsizetype close = comment ? bytes.indexOf("-->", open) : bytes.indexOf('>', open);
            if (close < 0) { *error = damaged.arg(QStringLiteral("注释没有结束")); return false; }
            i = close + (comment ? 3 : 1);
            continue;
        }
        const char* gt = static_cast<const char*>(memchr(lt, '>', size_t(n - open)));
        if (!gt) { *error = damaged.arg(QStringLiteral("标记没有结束")); return false; }
        const qsizetype closeAt = gt - data;
        QByteArrayView tag(data + open + 1, closeAt - open - 1);
        i = closeAt + 1;
        if (tag.startsWith('?')) continue;
        const bool closing = tag.startsWith('/');
        // The slashes of end tags and of empty elements are cut off, so that name and attributes
        // are read the same way in each form.
        if (closing) tag = tag.sliced(1);
        const bool selfClosing = tag.endsWith('/');
        if (selfClosing) tag.chop(1);
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && tag[nameEnd] != ' ' && tag[nameEnd] != '\t' && tag[nameEnd] != '\r' && tag[nameEnd] != '\n') ++nameEnd;
        QByteArrayView name = tag.first(nameEnd);
        // A file may prefix the main elements; "x:row" is read as "row".
        if (const qsizetype colon = name.indexOf(':'); colon >= 0) name = name.sliced(colon + 1);
        const QByteArrayView attrs = tag.sliced(nameEnd);
        // The text up to the next tag: what <v> and <t> hold.
        const auto text = [&]() -> QString {
            const char* next = static_cast<const char*>(memchr(data + i, '<', size_t(n - i)));
            const qsizetype end = next ? next - data : n;
            const QString t = xmlText(QByteArrayView(data + i, end - i));
            i = end;
            return t;
        };
        if (name == "sheetData") {
            if (closing) sawEnd = true;
            else sawData = true;
            // An empty sheetData element has no end tag, so it counts as begun and ended at once.
            if (selfClosing) sawEnd = true;
        } else if (name == "row") {
            if (closing) {
                if (inCell || !inRow) { *error = damaged.arg(QStringLiteral("行的标记不完整")); return false; }
                finishRow();
                continue;
            }
            if (inRow) { *error = damaged.arg(QStringLiteral("行的标记不完整")); return false; }
            bool ok = false;
            const int r = attribute(attrs, "r").toInt(&ok);
            // A number that is missing, unreadable or not above the last one is replaced by the
            // next in line: after row 5, a row marked 3 becomes 6.
            row.number = ok && r > lastRow ? r : lastRow + 1;
            lastRow = row.number;
            nextColumn = 0;
            // The limit counts kept rows, not row numbers. The read ends here with success, and
            // the rest of the part is not looked at.
            if (sheet->rows.size() >= maxRows) {
                sheet->truncated = true;
                return true;
            }
            inRow = !selfClosing;
        } else if (name == "c") {
            if (closing) {
                if (!inCell) { *error = damaged.arg(QStringLiteral("单元格的标记不完整")); return false; }
                if (!finishCell()) return false;
                continue;
            }
            if (!inRow || inCell) { *error = damaged.arg(QStringLiteral("单元格的标记不完整")); return false; }
            col = columnOf(attribute(attrs, "r"));
            // A cell without a usable reference takes the column after the previous cell: after B
            // (index 1) it lands in index 2.
            if (col < 0) col = nextColumn;
            // An Excel sheet has 16384 columns, so index 16383 (XFD) is the last one allowed. This
            // also limits how far finishCell can resize a row.
            if (col >= 16384) {
                *error = QStringLiteral("工作表的单元格位置不正确，文件可能已损坏。");
                return false;
            }
            nextColumn = col + 1;
            type = attribute(attrs, "t");
            value.clear();
            hasValue = false;
            inInline = false;
            phonetic = 0;
            // A self-closing cell has no end tag to finish it and no value, so it only moves
            // nextColumn on.
            inCell = !selfClosing;
        } else if (!inCell) {
            continue;
        } else if (name == "v") {
            if (!closing && !selfClosing) {
                // Numbers stay a view and spare a QString for each cell; other types go through
                // text so that entities are replaced. A formula's f element matches no branch, so
                // just its stored result in v is used.
                const bool number = type.isEmpty() || type == "n";
                if (number) {
                    const char* next = static_cast<const char*>(memchr(data + i, '<', size_t(n - i)));
                    const qsizetype end = next ? next - data : n;
                    numberValue = QByteArrayView(data + i, end - i).trimmed();
                    i = end;
                } else {
                    value = text();
                }
                hasValue = true;
            }
        } else if (name == "is") {
            inInline = !closing && !selfClosing;
            // An inline string counts as a value even when it holds no text; its t parts are
            // joined in value as they come.
            if (!closing) hasValue = true;
        } else if (name == "rPh") {
            if (!selfClosing) phonetic += closing ? -1 : 1;
        } else if (name == "t" && inInline && phonetic == 0) {
            if (!closing && !selfClosing) value += text();
        }
    }
    // Elements still open, or sheet data begun but not ended, mean that the part was cut short. A
    // worksheet without any sheetData passes and gives an empty table.
    if (inRow || inCell || (sawData && !sawEnd)) {
        *error = damaged.arg(QStringLiteral("文件不完整"));
        return false;
    }
    return true;
}

QString readFailure(const QString& path, const QFile& f)
{
    if (!QFileInfo::exists(path)) return QStringLiteral("文件“%1”不存在。").arg(path);
    return QStringLiteral("无法打开文件“%1”：文件可能正被其他程序使用，或没有读取的权限。\n%2").arg(path, f.errorString());
}

bool iconvDecode(const QByteArray& bytes, const char* from, QString* out)
{
    iconv_t cd = iconv_open("UTF-16LE", from);
    if (cd == iconv_t(-1)) return false;
    // In GB18030 one byte gives at most 2 bytes of UTF-16 and a four-byte sequence at most 4, so
    // this room is enough for a single call.
    QByteArray buffer(bytes.size() * 4 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* o = buffer.data();
    size_t outLeft = size_t(buffer.size());
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // Invalid bytes and an incomplete character at the end make iconv fail, so a partly converted
    // text is not handed out.
    if (rc == size_t(-1) || inLeft != 0) return false;
    *out = QString(reinterpret_cast<const QChar*>(buffer.constData()), qsizetype((buffer.size() - qsizetype(outLeft)) / 2));
    return true;
}

} // namespace

std::optional<QDate> excelSerialDate(double serial, bool date1904)
{
    if (!std::isfinite(serial)) return std::nullopt;
    // The fraction is the time of day and is dropped: 45292.75 gives 1 January 2024.
    const qint64 day = qint64(std::floor(serial));
    QDate d;
    if (date1904) {
        // In the 1904 system day 0 is 1 January 1904, so 0 is valid here but not below.
        if (day < 0) return std::nullopt;
        d = QDate(1904, 1, 1).addDays(day);
    } else {
        // Day 60 of the 1900 system is 29 February 1900, which did not exist, so it gives no date.
        // Serials below it count from 31 December 1899 and later ones from a day earlier: 59 is 28
        // February and 61 is 1 March 1900.
        if (day < 1 || day == 60) return std::nullopt;
        d = day < 60 ? QDate(1899, 12, 31).addDays(day) : QDate(1899, 12, 30).addDays(day);
    }
    if (!d.isValid() || d.year() > 9999) return std::nullopt;
    return d;
}

// A byte order mark decides alone; without one UTF-8 is tried before GB18030. The order matters,
// because Chinese text in UTF-8 can also decode as GB18030 without an error, into wrong
// characters. A failed attempt may leave its output in text, so text counts only when the result
// is true.
bool decodeText(const QByteArray& bytes, QString* text)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        *text = utf8.decode(QByteArrayView(bytes).sliced(3));
        return !utf8.hasError();
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        *text = utf16.decode(QByteArrayView(bytes).sliced(2));
        return !utf16.hasError();
    }
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        *text = utf8.decode(bytes);
        if (!utf8.hasError()) return true;
    }
    // Older Chinese spreadsheets write GB18030 (of which GBK and GB2312 are parts).
    QStringDecoder gb("GB18030");
    // Whether Qt offers this codec depends on how it was built; without it iconv does the
    // conversion.
    if (gb.isValid()) {
        *text = gb.decode(bytes);
        return !gb.hasError();
    }
    return iconvDecode(bytes, "GB18030", text);
}

bool readCsv(const QByteArray& bytes, SheetTable* out, int maxRows, QString* error)
{
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // A zero byte marks binary content, except in UTF-16, where plain Latin text is full of them.
    if (!utf16 && bytes.contains('\0')) {
        *error = QStringLiteral("文件不是文本格式的CSV文件，也不是Excel工作簿（.xlsx）。");
        return false;
    }
    QString text;
    if (!decodeText(bytes, &text)) {
        *error = QStringLiteral("文件的文字编码无法识别：请存为UTF-8或GB18030编码的CSV文件。");
        return false;
    }
    out->name.clear();
    out->rows.clear();
    out->truncated = false;
    // The separator is the one the first line uses more: a tab or a comma.
    QChar sep = QLatin1Char(',');
    {
        // Separators inside quotes do not count, and a line break there does not end the first
        // line. A tie, such as no separator at all, stays with the comma.
        int commas = 0, tabs = 0;
        bool quoted = false;
        for (const QChar c : text) {
            if (c == QLatin1Char('"')) quoted = !quoted;
            else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) break;
            else if (!quoted && c == QLatin1Char(',')) ++commas;
            else if (!quoted && c == QLatin1Char('\t')) ++tabs;
        }
        if (tabs > commas) sep = QLatin1Char('\t');
    }
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    SheetRow row;
    int record = 1;
    QString field;
    bool fieldQuoted = false;
    const auto endField = [&] {
        SheetCell c;
        // Quotes make even an empty field a text cell; an empty field without them keeps the
        // cell's default kind.
        if (!field.isEmpty() || fieldQuoted) {
            c.kind = SheetCell::Text;
            c.text = field;
        }
        row.cells.append(std::move(c));
        field.clear();
        fieldQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        bool any = false;
        for (const SheetCell& c : row.cells) any = any || !c.isEmpty();
        // Blank records are counted although they are not kept, and a quoted line break adds
        // nothing, so this is the number of the record and not of the text line.
        row.number = record++;
        if (any) out->rows.append(std::move(row));
        row = SheetRow();
    };
    while (p < end) {
        const QChar c = *p;
        // A quote opens a quoted field only at the field's start; later, as in 5"x, it is an
        // ordinary character. Text after the closing quote joins the same field.
        if (c == QLatin1Char('"') && field.isEmpty() && !fieldQuoted) {
            // A quoted field: up to the closing quote; "" inside is one quote.
            fieldQuoted = true;
            const int startRecord = record;
            ++p;
            for (;;) {
                if (p >= end) {
                    *error = QStringLiteral("文件第%1行的引号没有结束，文件可能不完整。").arg(startRecord);
                    return false;
                }
                if (*p == QLatin1Char('"')) {
                    if (p + 1 < end && p[1] == QLatin1Char('"')) { field += QLatin1Char('"'); p += 2; continue; }
                    ++p;
                    break;
                }
                field += *p++;
            }
            continue;
        }
        if (c == sep) {
            endField();
            ++p;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            endRecord();
            // CR LF is one record end; otherwise the LF would end a second, empty record and shift
            // the numbers after it.
            if (c == QLatin1Char('\r') && p + 1 < end && p[1] == QLatin1Char('\n')) ++p;
            ++p;
            // One kept row beyond the limit must turn up before the table counts as truncated, so
            // a file with exactly maxRows rows does not.
            if (out->rows.size() > maxRows) {
                out->rows.removeLast();
                out->truncated = true;
                return true;
            }
        } else {
            field += c;
            ++p;
        }
    }
    // The last record may lack a line break. When the text ends with one, nothing is pending and
    // no extra record is made.
    if (!field.isEmpty() || fieldQuoted || !row.cells.isEmpty()) endRecord();
    if (out->rows.size() > maxRows) {
        out->rows.resize(maxRows);
        out->truncated = true;
    }
    return true;
}

bool readXlsx(const QByteArray& bytes, QVector<SheetTable>* out, int maxRows, QString* error, int sheets)
{
    out->clear();
    ZipArchive zip;
    if (!zip.open(bytes, error)) return false;
    // The workbook: named by the package's relationships, in the usual place otherwise.
    QString workbook = QStringLiteral("xl/workbook.xml");
    // An empty part name asks for the relationships of the package. Types are compared by their
    // ending, because transitional and strict workbooks use different prefixes.
    for (const auto& rel : relationships(zip, QString()))
        if (rel.first.endsWith(QLatin1String("/officeDocument"))) workbook = rel.second;
    if (!zip.contains(workbook)) {
        *error = QStringLiteral("文件不是有效的Excel工作簿（.xlsx），可能已损坏或不是Excel文件。");
        return false;
    }
    QByteArray book;
    if (!zip.read(workbook, &book, error)) return false;
    const auto rels = relationships(zip, workbook);
    QVector<QPair<QString, QString>> sheetParts;  // name, part
    bool date1904 = false;
    {
        QXmlStreamReader x(book);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == u"workbookPr") {
                const QStringView v = x.attributes().value(QLatin1String("date1904"));
                date1904 = v == u"1" || v == u"true";
            } else if (x.name() == u"sheet") {
                QString id;
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == u"id") id = a.value().toString();
                // An id without a relationship gives an empty part name, which the loop over the
                // sheets deals with.
                sheetParts.append({x.attributes().value(QLatin1String("name")).toString(), rels.value(id).second});
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("Excel工作簿的目录已损坏，无法读取。");
            return false;
        }
    }
    if (sheetParts.isEmpty()) {
        *error = QStringLiteral("Excel工作簿中没有工作表。");
        return false;
    }
    QVector<QString> strings;
    for (const auto& rel : rels) {
        if (rel.first.endsWith(QLatin1String("/sharedStrings")) && zip.contains(rel.second)) {
            if (!sharedStrings(zip, rel.second, &strings, error)) return false;
        }
    }
    // The usual place serves when the relationships gave no strings. Having none is no error here,
    // but a cell that refers to one then fails in readSheet.
    if (strings.isEmpty() && zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        if (!sharedStrings(zip, QStringLiteral("xl/sharedStrings.xml"), &strings, error)) return false;
    }
    // sheets limits the entries looked at, skipped ones included, so out can hold fewer tables
    // than that.
    for (int i = 0; i < sheetParts.size() && i < sheets; ++i) {
        SheetTable t;
        t.name = sheetParts[i].first;
        t.date1904 = date1904;
        QByteArray xml;
        if (sheetParts[i].second.isEmpty()) {
            if (i == 0) {
                *error = QStringLiteral("Excel工作簿的第一个工作表找不到，文件可能已损坏。");
                return false;
            }
            continue;  // a chart sheet or the like after the first: nothing to read
        }
        // Asked before the part is unpacked, so that an oversized sheet is refused without first
        // filling the memory.
        if (zip.size(sheetParts[i].second) > kLargestSheet) {
            *error = QStringLiteral("Excel工作表太大（解压后超过%1 MB），不能一次导入：请把文件分成几个再导入。").arg(kLargestSheet >> 20);
            return false;
        }
        if (!zip.read(sheetParts[i].second, &xml, error)) return false;
        if (!readSheet(xml, strings, &t, maxRows, error)) return false;
        out->append(std::move(t));
    }
    return true;
}

bool readSpreadsheet(const QString& path, QVector<SheetTable>* out, int maxRows, QString* error, int sheets)
{
    out->clear();
    QFile f(path);
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("文件“%1”不存在。").arg(path);
        return false;
    }
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("“%1”是文件夹，不是文件。").arg(path);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *error = readFailure(path, f);
        return false;
    }
    if (f.size() > qint64(1) << 30) {
        *error = QStringLiteral("文件“%1”太大（超过1 GB），不能导入。").arg(path);
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = readFailure(path, f);
        return false;
    }
    // A file with just white space or a UTF-8 mark counts as empty too; a blank CSV would
    // otherwise give an empty table without a message.
    if ((bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes).trimmed().isEmpty()) {
        *error = QStringLiteral("文件“%1”是空的。").arg(path);
        return false;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Content goes before the suffix, so a workbook renamed to .csv is still read as one. Both
    // marks belong to zip archives, the second to one without entries.
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06")) return readXlsx(bytes, out, maxRows, error, sheets);
    if (bytes.startsWith("\xD0\xCF\x11\xE0")) {
        *error = QStringLiteral("不支持旧的Excel格式（.xls）：请在Excel中另存为“Excel工作簿（.xlsx）”或CSV文件后再导入。");
        return false;
    }
    // Reached when the zip mark is absent. Without this case a damaged .xlsx would get the message
    // about allowed suffixes, although its suffix is allowed.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm")) {
        *error = QStringLiteral("文件不是有效的Excel工作簿（.xlsx），可能已损坏或不是Excel文件。");
        return false;
    }
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("txt") && suffix != QLatin1String("tsv")) {
        *error = QStringLiteral("只能导入Excel工作簿（.xlsx）或CSV文件（.csv）。");
        return false;
    }
    SheetTable t;
    if (!readCsv(bytes, &t, maxRows, error)) return false;
    // A CSV has no sheet name of its own, so the file name without its last suffix stands in:
    // "members.old.csv" gives "members.old".
    t.name = QFileInfo(path).completeBaseName();
    out->append(std::move(t));
    return true;
}

} // namespace qv
