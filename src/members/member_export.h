#pragma once
// Export of the member list to an Excel workbook (.xlsx) or a CSV file, with the titles the import
// reads, so that an exported file imports again unchanged. A workbook holds the members on its
// first sheet and their count items on a second; a CSV file writes the count items into the file
// beside it, "<name>_计次项目.csv". Passwords are never exported.
#include <QString>
#include <QStringList>

namespace qv {
class Database;

// The member columns written, in order.
const QStringList& exportColumns();
// The count-item columns written, in order.
const QStringList& exportItemColumns();

struct ExportOutcome {
    bool done = false;
    QString error;      // why nothing (or not everything) was written
    int members = 0;
    int items = 0;
    QString itemsFile;  // a CSV export's count-items file, when written
};

// Writes the members whose card number or name contains filterText (every member when it is
// blank), ordered by card number as the member list shows them. The format follows the file's
// suffix: .xlsx, otherwise CSV (UTF-8 with BOM, comma-separated).
ExportOutcome exportMembers(Database& db, const QString& path, const QString& filterText);

} // namespace qv
