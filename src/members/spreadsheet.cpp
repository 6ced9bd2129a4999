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

// A workbook part's path: relative to the folder of the part that names it, or from the root.
QString resolvePart(const QString& base, const QString& target)
{
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QStringList parts = base.split(QLatin1Char('/'));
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
    const QString rels = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QByteArray bytes;
    QString ignored;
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
int columnOf(QStringView ref)
{
    int col = 0, letters = 0;
    for (const QChar c : ref) {
        const ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z') col = col * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z') col = col * 26 + (u - 'a' + 1);
        else break;
        if (++letters > 3) return -1;
    }
    return letters ? col - 1 : -1;
}

bool readSheet(const QByteArray& bytes, const QVector<QString>& strings, SheetTable* sheet, int maxRows, QString* error)
{
    QXmlStreamReader x(bytes);
    SheetRow row;
    bool inRow = false;
    int lastRow = 0;
    int nextColumn = 0;  // of a cell without a position
    const auto finishRow = [&] {
        bool any = false;
        for (const SheetCell& c : row.cells) any = any || !c.isEmpty();
        if (any) sheet->rows.append(std::move(row));
        row = SheetRow();
        inRow = false;
    };
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const QStringView name = x.name();
            if (name == u"row") {
                const QStringView r = x.attributes().value(QLatin1String("r"));
                bool ok = false;
                const int n = r.toInt(&ok);
                row.number = ok && n > lastRow ? n : lastRow + 1;
                lastRow = row.number;
                inRow = true;
                nextColumn = 0;
                if (sheet->rows.size() >= maxRows) {
                    sheet->truncated = true;
                    return true;
                }
            } else if (name == u"c" && inRow) {
                const auto a = x.attributes();
                int col = columnOf(a.value(QLatin1String("r")));
                if (col < 0) col = nextColumn;
                nextColumn = col + 1;
                if (col >= 16384) {
                    *error = QStringLiteral("工作表的单元格位置不正确，文件可能已损坏。");
                    return false;
                }
                const QStringView type = a.value(QLatin1String("t"));
                SheetCell cell;
                QString value;
                bool hasValue = false;
                while (!x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement()) {
                        if (x.name() == u"v") { value = x.readElementText(); hasValue = true; }
                        else if (x.name() == u"is") { value = richText(x); hasValue = true; }
                        else x.skipCurrentElement();  // <f>: the formula; its cached value is in <v>
                    } else if (x.isEndElement() && x.name() == u"c") {
                        break;
                    }
                }
                if (hasValue) {
                    if (type == u"s") {
                        bool ok = false;
                        const int i = value.toInt(&ok);
                        if (!ok || i < 0 || i >= strings.size()) {
                            *error = QStringLiteral("工作表引用了不存在的共享文字，文件可能已损坏。");
                            return false;
                        }
                        cell.kind = SheetCell::Text;
                        cell.text = strings.at(i);
                    } else if (type == u"str" || type == u"inlineStr" || type == u"d") {
                        cell.kind = SheetCell::Text;
                        cell.text = value;
                    } else if (type == u"b") {
                        cell.kind = SheetCell::Boolean;
                        cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
                        cell.text = cell.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    } else if (type == u"e") {
                        cell.kind = SheetCell::Error;
                        cell.text = value;
                    } else {
                        bool ok = false;
                        cell.number = value.toDouble(&ok);
                        if (!ok) {
                            *error = QStringLiteral("工作表第%1行有一个数字无法读取，文件可能已损坏。").arg(row.number);
                            return false;
                        }
                        cell.kind = SheetCell::Number;
                        cell.text = value;
                    }
                }
                if (cell.kind != SheetCell::Empty) {
                    if (row.cells.size() <= col) row.cells.resize(col + 1);
                    row.cells[col] = std::move(cell);
                }
            }
        } else if (x.isEndElement() && x.name() == u"row" && inRow) {
            finishRow();
        }
    }
    if (x.hasError()) {
        *error = QStringLiteral("Excel工作表的内容已损坏，无法读取（%1）。").arg(x.errorString());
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
    QByteArray buffer(bytes.size() * 4 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* o = buffer.data();
    size_t outLeft = size_t(buffer.size());
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1) || inLeft != 0) return false;
    *out = QString(reinterpret_cast<const QChar*>(buffer.constData()), qsizetype((buffer.size() - qsizetype(outLeft)) / 2));
    return true;
}

} // namespace

std::optional<QDate> excelSerialDate(double serial, bool date1904)
{
    if (!std::isfinite(serial)) return std::nullopt;
    const qint64 day = qint64(std::floor(serial));
    QDate d;
    if (date1904) {
        if (day < 0) return std::nullopt;
        d = QDate(1904, 1, 1).addDays(day);
    } else {
        if (day < 1 || day == 60) return std::nullopt;
        d = day < 60 ? QDate(1899, 12, 31).addDays(day) : QDate(1899, 12, 30).addDays(day);
    }
    if (!d.isValid() || d.year() > 9999) return std::nullopt;
    return d;
}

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
    if (gb.isValid()) {
        *text = gb.decode(bytes);
        return !gb.hasError();
    }
    return iconvDecode(bytes, "GB18030", text);
}

bool readCsv(const QByteArray& bytes, SheetTable* out, int maxRows, QString* error)
{
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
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
        row.number = record++;
        if (any) out->rows.append(std::move(row));
        row = SheetRow();
    };
    while (p < end) {
        const QChar c = *p;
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
            if (c == QLatin1Char('\r') && p + 1 < end && p[1] == QLatin1Char('\n')) ++p;
            ++p;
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
    if (strings.isEmpty() && zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        if (!sharedStrings(zip, QStringLiteral("xl/sharedStrings.xml"), &strings, error)) return false;
    }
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
    if ((bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes).trimmed().isEmpty()) {
        *error = QStringLiteral("文件“%1”是空的。").arg(path);
        return false;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06")) return readXlsx(bytes, out, maxRows, error, sheets);
    if (bytes.startsWith("\xD0\xCF\x11\xE0")) {
        *error = QStringLiteral("不支持旧的Excel格式（.xls）：请在Excel中另存为“Excel工作簿（.xlsx）”或CSV文件后再导入。");
        return false;
    }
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
    t.name = QFileInfo(path).completeBaseName();
    out->append(std::move(t));
    return true;
}

} // namespace qv
