/*
 * Draws a paginated report onto a printer or PDF device and can write it straight to a PDF file.
 * The report's pages are worked out first, then a page painter walks down each one in millimetres,
 * converting to device dots only when it draws. Writing a PDF sets the page, renders, lets the
 * writer close the file and then corrects the page size inside the finished bytes. The order
 * matters: the page layout must be set before painting begins, and the correction needs a complete
 * file.
 */
#include "reports/report_engine_ui.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace qv::report {

namespace {

// A long text first gives up some of its size, then its end, rather than run over its cell.
constexpr double kSmallestShare = 0.6;

Qt::Alignment qtAlign(Align a)
{
    switch (a) {
    case Align::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Draws single pages of one report. It holds references to the report and the painter, so both
// must outlive it, and it computes the table geometry once for all pages. Each band is given its
// top edge in millimetres and the next band starts where it ends, by the same heights paginate
// counted with.
class PagePainter {
public:
    PagePainter(const Report& r, QPainter& p, double dotsPerMm)
        : m_r(r), m_p(p), m_dpmm(dotsPerMm), m_g(tableGeometry(r))
    {
        m_family = QGuiApplication::font().family();
    }

    void drawPage(const PageLayout& page)
    {
        double y = m_r.marginTopMm;
        if (page.title) y = drawTitle(y);
        y = drawRow(y, m_r.headerHeightMm, captions(), true);
        for (int i = 0; i < page.rowCount; ++i) y = drawRow(y, m_r.rowHeightMm, m_r.rows.at(page.firstRow + i), false);
        if (page.summary) drawSummary(y);
    }

private:
    double mm(double v) const { return v * m_dpmm; }
    QRectF rectMm(double x, double y, double w, double h) const { return QRectF(mm(x), mm(y), mm(w), mm(h)); }
    double tableLeft() const { return m_g.leftMm; }
    double tableWidth() const { return m_g.tableWidthMm(); }

    QFont font(double pt, bool bold = false) const
    {
        // The size is in points, which Qt scales by the device's resolution, so fonts need no
        // conversion through mm().
        QFont f(m_family);
        f.setPointSizeF(pt);
        f.setBold(bold);
        return f;
    }

    QStringList captions() const
    {
        QStringList c;
        for (const Column& col : m_r.columns) c << col.caption;
        return c;
    }

    void text(const QRectF& box, const QString& s, Qt::Alignment align, const QFont& base)
    {
        if (s.isEmpty()) return;
        const double pad = mm(0.8);
        // The padding keeps text off the ruled lines: a 10 mm column leaves 8.4 mm for its text.
        const QRectF inner = box.adjusted(pad, 0, -pad, 0);
        QFont f = base;
        const double smallest = base.pointSizeF() * kSmallestShare;
        // A 10 pt text shrinks in steps of 0.5 pt down to 6 pt at the least. The width is measured
        // against the paint device, because screen metrics would not match its resolution.
        while (f.pointSizeF() > smallest && QFontMetricsF(f, m_p.device()).horizontalAdvance(s) > inner.width())
            f.setPointSizeF(std::max(smallest, f.pointSizeF() - 0.5));
        m_p.setFont(f);
        // A text that fits comes back unchanged; one still too wide at the smallest size ends in
        // an ellipsis.
        const QString shown = QFontMetricsF(f, m_p.device()).elidedText(s, Qt::ElideRight, inner.width());
        m_p.drawText(inner, int(align) | Qt::TextSingleLine, shown);
    }

    void thinPen(Qt::PenStyle style = Qt::SolidLine)
    {
        QPen pen(Qt::black);
        // The pen width is in device dots, so it is converted from millimetres to look the same at
        // any resolution.
        pen.setWidthF(mm(style == Qt::SolidLine ? 0.2 : 0.3));
        pen.setStyle(style);
        m_p.setPen(pen);
    }

    void dottedRule(double y)
    {
        thinPen(Qt::DotLine);
        m_p.drawLine(QPointF(mm(tableLeft()), mm(y)), QPointF(mm(tableLeft() + tableWidth()), mm(y)));
        // The solid pen is put back so that whatever is drawn next does not come out dotted.
        thinPen();
    }

    double drawTitle(double y)
    {
        thinPen();
        // The title may use the full width between the margins even over a narrow table: a 60 mm
        // table centred on a 210 mm page still leaves the title 10 to 200 mm.
        const double left = std::min(tableLeft(), m_r.marginLeftMm);
        const double right = std::max(tableLeft() + tableWidth(), m_r.pageWidthMm - m_r.marginRightMm);
        text(rectMm(left, y, right - left, m_r.titleHeightMm), m_r.title, Qt::AlignCenter, font(m_r.titlePt, m_r.titleBold));
        y += m_r.titleHeightMm;
        const QFont f = font(m_r.textPt);
        for (const TitleLine& line : m_r.titleLines) {
            const QRectF box = rectMm(tableLeft(), y, tableWidth(), m_r.titleLineHeightMm);
            if (line.right.isEmpty()) {
                text(box, line.left, Qt::AlignLeft | Qt::AlignVCenter, f);
            } else {
                // Both halves share the line; each keeps to its own half when space is short.
                QRectF l = box, r = box;
                l.setRight(box.center().x());
                r.setLeft(box.center().x());
                text(l, line.left, Qt::AlignLeft | Qt::AlignVCenter, f);
                text(r, line.right, Qt::AlignRight | Qt::AlignVCenter, f);
            }
            y += m_r.titleLineHeightMm;
        }
        // The rule lies on the band's lower edge and takes no height of its own, so paginate need
        // not count it.
        if (m_r.dottedRuleUnderTitle) dottedRule(y);
        return y;
    }

    double drawRow(double y, double h, const QStringList& cells, bool header)
    {
        thinPen();
        const QFont f = font(m_r.textPt);
        double x = tableLeft();
        for (int c = 0; c < m_r.columns.size(); ++c) {
            const double w = m_g.widthsMm.at(c);
            const QRectF box = rectMm(x, y, w, h);
            if (m_r.ruledCells) m_p.drawRect(box);
            // In a ruled table the captions are centred whatever the column's alignment; without
            // rules they follow their column, so they stand over its values.
            const Qt::Alignment a = header && m_r.ruledCells ? Qt::AlignCenter : qtAlign(m_r.columns.at(c).align);
            // value(c) gives an empty text for a row with fewer cells than columns, where at(c)
            // would fail.
            text(box, cells.value(c), a, f);
            x += w;
        }
        return y + h;
    }

    void drawSummary(double y)
    {
        if (m_r.dottedRuleOverSummary) dottedRule(y);
        const QFont f = font(m_r.textPt);
        // This height is skipped under the same condition as in summaryBandHeightMm; otherwise the
        // free lines would leave the space reserved for them.
        if (hasSumLine(m_r)) {
            double x = tableLeft();
            for (int c = 0; c < m_r.columns.size(); ++c) {
                const double w = m_g.widthsMm.at(c);
                text(rectMm(x, y, w, m_r.summaryHeightMm), summaryCell(m_r, c), qtAlign(m_r.columns.at(c).align), f);
                x += w;
            }
            y += m_r.summaryHeightMm;
        }
        for (const QString& line : m_r.summaryLines) {
            text(rectMm(tableLeft(), y, tableWidth(), m_r.summaryLineHeightMm), line, Qt::AlignLeft | Qt::AlignVCenter, f);
            y += m_r.summaryLineHeightMm;
        }
    }

    const Report& m_r;
    QPainter& m_p;
    double m_dpmm;
    TableGeometry m_g;
    QString m_family;
};

// The PDF writer states the page box in whole points (58 mm becomes 164 pt, 57.86 mm). The
// numbers stand in the file with six decimals, so the exact size can take their place with the
// same number of characters, leaving every offset of the file as it is.
QByteArray sameLengthNumber(double v, int length)
{
    const int intDigits = int(QByteArray::number(qint64(v)).size());
    // For 58 mm, 164.409448... pt, and a stated number of 10 characters, 3 digits and the point
    // leave 6 decimals, giving 164.409449.
    const int decimals = length - intDigits - 1;
    if (decimals < 1) return {};
    QByteArray t = QByteArray::number(v, 'f', decimals);
    // Rounding can add a digit, as when 99.9999999 becomes 100.000000; such a number no longer
    // fits its place and is refused.
    return t.size() == length ? t : QByteArray();
}

void exactPageBox(const QString& path, double widthMm, double heightMm)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return;
    QByteArray pdf = f.readAll();
    // A point is 1/72 inch and an inch is 25.4 mm.
    const double exact[2] = {widthMm * 72 / 25.4, heightMm * 72 / 25.4};
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    bool changed = false;
    // Latin-1 maps every byte to exactly one character, so match positions in the text are also
    // byte offsets in the file. The search runs on this copy while the bytes are edited, and equal
    // lengths keep its positions valid.
    auto it = box.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        for (int i = 0; i < 2; ++i) {
            const QByteArray stated = m.captured(i + 1).toLatin1();
            if (qRound(stated.toDouble()) != qRound(exact[i])) continue;  // not the page we wrote
            const QByteArray t = sameLengthNumber(exact[i], int(stated.size()));
            if (t.isEmpty()) continue;
            pdf.replace(m.capturedStart(i + 1), t.size(), t);
            changed = true;
        }
    }
    if (!changed) return;
    // Reading left the position at the end of the file; writing from the start replaces the bytes
    // in place, and as the size is the same nothing needs cutting off.
    f.seek(0);
    f.write(pdf);
}

} // namespace

void applyPage(const Report& r, QPagedPaintDevice* device)
{
    // ExactMatch stops Qt from replacing the size with a standard paper that is merely close to
    // it.
    const QPageSize size(QSizeF(r.pageWidthMm, r.pageHeightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // In full page mode the origin is the corner of the sheet, which the report's coordinates
    // assume since they already include the margins.
    layout.setMode(QPageLayout::FullPageMode);
    device->setPageLayout(layout);
}

bool render(const Report& r, QPagedPaintDevice* device, int fromPage, int toPage)
{
    // The whole report is paginated even for a page range, so page 3 holds the same rows whether
    // printed alone or with the rest.
    const QVector<PageLayout> pages = paginate(r);
    QPainter p;
    if (!p.begin(device)) return false;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // At 1200 dpi this gives about 47.24 dots per millimetre; the horizontal resolution serves
    // both directions.
    PagePainter pp(r, p, device->logicalDpiX() / 25.4);
    bool first = true;
    for (int i = 0; i < pages.size(); ++i) {
        const int number = i + 1;
        if (fromPage > 0 && number < fromPage) continue;
        if (toPage > 0 && number > toPage) break;
        // begin() has already opened a page, so a new one is asked for only from the second drawn
        // page on; counting drawn pages keeps a range such as 3 to 5 from starting with a blank
        // sheet.
        if (!first) device->newPage();
        first = false;
        pp.drawPage(pages.at(i));
    }
    return p.end();
}

bool writePdf(const Report& r, const QString& path, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    {
        // The writer lives in its own block so that it is destroyed, and its file closed, before
        // the size is checked and the file is opened again.
        QPdfWriter pdf(path);
        pdf.setTitle(r.documentName.isEmpty() ? r.title : r.documentName);
        pdf.setCreator(QGuiApplication::applicationName());
        pdf.setResolution(1200);
        applyPage(r, &pdf);
        if (!render(r, &pdf)) return fail(QStringLiteral("无法写入文件：") + path);
    }
    const QFileInfo written(path);
    // A missing or empty file counts as a failure even when painting reported success.
    if (!written.exists() || written.size() == 0) return fail(QStringLiteral("无法写入文件：") + path);
    exactPageBox(path, r.pageWidthMm, r.pageHeightMm);
    return true;
}

QString suggestedPdfName(const Report& r)
{
    QString name = r.documentName.isEmpty() ? r.title : r.documentName;
    // Characters that file systems refuse, or that would make the name a path.
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    // Trimming follows the replacement, so a tab has already become an underscore and stays, while
    // outer spaces go. A title of 1/2 gives 1_2.pdf, and a blank one gives 报表.pdf.
    name = name.trimmed();
    if (name.isEmpty()) name = QStringLiteral("报表");
    return name + QStringLiteral(".pdf");
}

} // namespace qv::report
