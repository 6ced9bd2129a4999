#pragma once
// Reads one file of a written workbook back (an .xlsx is a zip of XML files).
#include <QProcess>
#include <QString>

namespace qv::test {

inline QString xlsxPart(const QString& file, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace qv::test
