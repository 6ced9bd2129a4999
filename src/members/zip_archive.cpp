/*
 * Unpacks a zip archive held in memory, as .xlsx workbooks need. Opening finds the end record,
 * follows it to the central directory and keeps the sizes, method, CRC and local offset of each
 * entry, without unpacking anything. Reading looks an entry up by name, goes to its local header,
 * copies or inflates the data and then compares the CRC. Both use the same stored bytes, so
 * reading depends on an earlier successful open.
 */
#include "members/zip_archive.h"

#include <zlib.h>

namespace qv {

namespace {
// Little-endian, with no bounds check: the caller makes sure that at + 1 is inside the array. The
// uchar cast keeps bytes from 0x80 up from turning negative.
quint16 u16(const QByteArray& b, qsizetype at)
{
    return quint16(uchar(b[at])) | quint16(uchar(b[at + 1])) << 8;
}
quint32 u32(const QByteArray& b, qsizetype at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}
const QString kNoZip = QStringLiteral("文件不是有效的Excel工作簿（.xlsx），可能已损坏或不是Excel文件。");
} // namespace

bool ZipArchive::open(const QByteArray& bytes, QString* error)
{
    m_bytes = bytes;
    m_entries.clear();
    m_order.clear();
    // The end record sits in the last 22 bytes plus an optional comment of up to 64 KB.
    const qsizetype n = bytes.size();
    qsizetype end = -1;
    // Searching backwards makes the signature nearest the end win. A file under 22 bytes never
    // enters the loop and leaves end at -1.
    for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 65535; --at) {
        if (u32(bytes, at) == 0x06054b50u) { end = at; break; }
    }
    if (n < 22 || end < 0) { *error = kNoZip; return false; }
    const quint16 count = u16(bytes, end + 10);
    const quint32 dirSize = u32(bytes, end + 12);
    const quint32 dirOffset = u32(bytes, end + 16);
    // The all-ones values are the zip64 marks. Widening to qsizetype before adding keeps the sum
    // of two 32-bit values from wrapping round on 64-bit builds.
    if (count == 0xFFFF || dirOffset == 0xFFFFFFFFu || qsizetype(dirOffset) + qsizetype(dirSize) > end) {
        *error = kNoZip;
        return false;
    }
    qsizetype at = dirOffset;
    for (int i = 0; i < count; ++i) {
        if (at + 46 > end || u32(bytes, at) != 0x02014b50u) { *error = kNoZip; return false; }
        Entry e;
        e.flags = u16(bytes, at + 8);
        e.method = u16(bytes, at + 10);
        e.crc = u32(bytes, at + 16);
        e.packedSize = u32(bytes, at + 20);
        e.size = u32(bytes, at + 24);
        const quint16 nameLen = u16(bytes, at + 28), extraLen = u16(bytes, at + 30), commentLen = u16(bytes, at + 32);
        e.localOffset = u32(bytes, at + 42);
        if (at + 46 + nameLen > end) { *error = kNoZip; return false; }
        // Names are UTF-8 in workbooks; a leading "/" or "\" separator is not part of the name.
        QString name = QString::fromUtf8(bytes.constData() + at + 46, nameLen).replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
        m_entries.insert(name, e);
        m_order << name;
        // Records have no fixed length: a 15-byte name with no extra field or comment puts the
        // next record 61 bytes on.
        at += 46 + nameLen + extraLen + commentLen;
    }
    return true;
}

bool ZipArchive::read(const QString& name, QByteArray* out, QString* error) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd()) {
        *error = QStringLiteral("Excel工作簿中缺少“%1”，文件可能已损坏。").arg(name);
        return false;
    }
    const Entry& e = *it;
    const QString damaged = QStringLiteral("Excel工作簿中的“%1”已损坏，无法读取。").arg(name);
    if (e.flags & 1) {
        *error = QStringLiteral("Excel工作簿有密码保护，请在Excel中取消密码后再导入。");
        return false;
    }
    const qsizetype local = e.localOffset;
    if (local + 30 > m_bytes.size() || u32(m_bytes, local) != 0x04034b50u) { *error = damaged; return false; }
    // The local header has its own name and extra lengths, and its extra field may differ from the
    // directory's, so the data start is computed from these two.
    const qsizetype data = local + 30 + u16(m_bytes, local + 26) + u16(m_bytes, local + 28);
    if (data + qsizetype(e.packedSize) > m_bytes.size()) { *error = damaged; return false; }
    if (e.method == 0) {
        if (e.packedSize != e.size) { *error = damaged; return false; }
        *out = m_bytes.mid(data, e.size);
    } else if (e.method == 8) {
        out->resize(e.size);
        z_stream z{};
        // Negative window bits select raw deflate, because zip data has no zlib header or trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) { *error = damaged; return false; }
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes.constData() + data));
        z.avail_in = e.packedSize;
        z.next_out = reinterpret_cast<Bytef*>(out->data());
        z.avail_out = e.size;
        const int rc = inflate(&z, Z_FINISH);
        // The buffer has exactly the declared size, so one call must reach the stream's end and
        // fill it completely. The totals are read before inflateEnd, which runs on success and
        // failure alike.
        const bool whole = rc == Z_STREAM_END && z.total_out == e.size;
        inflateEnd(&z);
        if (!whole) { *error = damaged; return false; }
    } else {
        *error = QStringLiteral("Excel工作簿中的“%1”用了不支持的压缩方式。").arg(name);
        return false;
    }
    // A mismatch returns false with the bytes already in out, so callers must go by the result and
    // not by the contents.
    if (crc32(0L, reinterpret_cast<const Bytef*>(out->constData()), uInt(out->size())) != e.crc) {
        *error = damaged;
        return false;
    }
    return true;
}

} // namespace qv
