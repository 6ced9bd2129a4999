#pragma once
// The report engine: draws a Report (reports/report.h) with QPainter on a printer or a PDF writer,
// in millimetres, in the program's CJK font (embedded in PDF output).
#include "reports/report.h"

class QPagedPaintDevice;

namespace qv::report {

// Sets the device's paper to the report's page: its exact size, portrait, the whole sheet
// paintable (the report keeps its own margins).
void applyPage(const Report& r, QPagedPaintDevice* device);

// Draws the report's pages onto the device, after applyPage. fromPage..toPage (1-based, both 0
// for all) limit the pages drawn, as a print dialog's page range does. False when the device
// cannot be painted on (no printer, a file that cannot be written).
bool render(const Report& r, QPagedPaintDevice* device, int fromPage = 0, int toPage = 0);

// Writes the report to a PDF file. On failure returns false and puts the reason in *error.
bool writePdf(const Report& r, const QString& path, QString* error = nullptr);

// A file name for the report's PDF: its document name (or title) with unsafe characters replaced.
QString suggestedPdfName(const Report& r);

} // namespace qv::report
