#pragma once
// Reads a written PDF back with poppler's command-line tools: page count, page box, text, fonts.
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace qv::test {

inline QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Number of pages; 0 when the file is no PDF.
inline int pdfPages(const QString& path)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Size of the first page's box in millimetres.
inline QSizeF pdfPageSizeMm(const QString& path)
{
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                       .match(runTool(QStringLiteral("pdfinfo"), {path}));
    if (!m.hasMatch()) return {};
    return QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
}

// Text of one page (1-based), or of all pages with page 0.
inline QString pdfText(const QString& path, int page = 0)
{
    QStringList args;
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << QStringLiteral("-layout") << path << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), args);
}

// pdffonts' table: one line per font with its type and whether it is embedded.
inline QString pdfFonts(const QString& path) { return runTool(QStringLiteral("pdffonts"), {path}); }

} // namespace qv::test
