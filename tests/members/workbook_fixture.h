/*
 * Builds xlsx bytes in memory. workbookOf wraps each sheet's rows in worksheet XML, collects the
 * sheet list and the relationships in the same loop, and hands all parts to storedZip. storedZip
 * packs whatever parts it is given, so a test can also call it directly for an archive that is no
 * proper workbook.
 */
#pragma once
// Hand-made workbooks for the reader's tests: a zip of stored (uncompressed) parts, and the XML
// of a minimal workbook around the sheets given.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <zlib.h>

namespace qv::test {

inline QByteArray storedZip(const QList<QPair<QString, QByteArray>>& parts)
{
    // Zip fields are little-endian on every host, so the low byte goes out first.
    const auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xFF)); b.append(char(v >> 8)); };
    const auto le32 = [&](QByteArray& b, quint32 v) { le16(b, quint16(v & 0xFFFF)); le16(b, quint16(v >> 16)); };
    QByteArray out, dir;
    // Each part is written at once with its local header, while its directory entry gathers in
    // dir, which has to follow the last part.
    for (const auto& [name, data] : parts) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        // Taken before the header is appended, so it points at the header; it is 0 for the first
        // part.
        const quint32 offset = quint32(out.size());
        le32(out, 0x04034b50); le16(out, 20); le16(out, 0); le16(out, 0); le16(out, 0); le16(out, 0);
        // Stored data has equal compressed and original sizes, so the same size is written twice.
        le32(out, crc); le32(out, quint32(data.size())); le32(out, quint32(data.size()));
        le16(out, quint16(n.size())); le16(out, 0);
        out += n + data;
        le32(dir, 0x02014b50); le16(dir, 20); le16(dir, 20); le16(dir, 0); le16(dir, 0); le16(dir, 0); le16(dir, 0);
        le32(dir, crc); le32(dir, quint32(data.size())); le32(dir, quint32(data.size()));
        le16(dir, quint16(n.size())); le16(dir, 0); le16(dir, 0); le16(dir, 0); le16(dir, 0); le32(dir, 0);
        le32(dir, offset);
        dir += n;
    }
    // Must be read before dir is appended, as the end record needs the place where the directory
    // begins.
    const quint32 dirOffset = quint32(out.size());
    out += dir;
    // The part count appears twice, for this disk and for the whole archive, which are the same
    // here.
    le32(out, 0x06054b50); le16(out, 0); le16(out, 0); le16(out, quint16(parts.size())); le16(out, quint16(parts.size()));
    le32(out, quint32(dir.size())); le32(out, dirOffset); le16(out, 0);
    return out;
}

// A workbook of the given sheets' <sheetData> contents, with shared strings when given.
inline QByteArray workbookOf(const QList<QByteArray>& sheetData, const QByteArray& sharedStrings = {}, bool date1904 = false)
{
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    if (date1904) book += "<workbookPr date1904=\"1\"/>";
    book += "<sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<QPair<QString, QByteArray>> parts;
    for (int i = 0; i < sheetData.size(); ++i) {
        // One number ties the sheet together: the first gets name Sheet1, rId1 and sheet1.xml, so
        // list, relationship and part agree.
        const QByteArray n = QByteArray::number(i + 1);
        book += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        // The target is relative to xl/, while the part below is stored under its full path.
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<sheetData>" + sheetData[i] + "</sheetData></worksheet>"});
    }
    book += "</sheets></workbook>";
    if (!sharedStrings.isEmpty()) {
        // rIdS cannot clash with the numbered ids of the sheets.
        rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/>";
        parts.append({QStringLiteral("xl/sharedStrings.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                          sharedStrings + "</sst>"});
    }
    rels += "</Relationships>";
    // Both parts are complete only after the loop, so they are put in front afterwards, the
    // workbook first.
    parts.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    parts.prepend({QStringLiteral("xl/workbook.xml"), book});
    return storedZip(parts);
}

} // namespace qv::test
