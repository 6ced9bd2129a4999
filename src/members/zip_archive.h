#pragma once
// Reads the entries of a zip file (what an .xlsx workbook is): stored and deflated entries, each
// checked against its CRC. Enough for workbooks; no encryption, no multi-disk, no zip64.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace qv {

class ZipArchive {
public:
    // Takes the whole file's bytes. False (with the reason in Chinese) when they are no zip file.
    bool open(const QByteArray& bytes, QString* error);
    bool contains(const QString& name) const { return m_entries.contains(name); }
    QStringList names() const { return m_order; }
    // The entry's size once inflated (0 when there is no such entry).
    qint64 size(const QString& name) const { return m_entries.value(name).size; }
    // The entry's contents, inflated; false with the reason when it is missing or damaged.
    bool read(const QString& name, QByteArray* out, QString* error) const;

private:
    struct Entry {
        quint16 method = 0;
        quint16 flags = 0;
        quint32 crc = 0;
        quint32 packedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };
    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};

} // namespace qv
