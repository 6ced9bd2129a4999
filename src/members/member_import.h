#pragma once
// Import of members from a spreadsheet (.xlsx) or a CSV file: their records, balances, points and
// count items. The file is read and checked first (the preview: rows to add, to change, refused
// with the reason); nothing is written until the import, which runs in one transaction and writes
// everything or nothing.
//
// Columns are found by their titles, in any order: the member record's column names and the usual
// short names (卡号, 姓名, 手机, 电话, 余额, 积分 …). 会员卡号 and 会员姓名 are required.
// Count items come from a second sheet of the workbook, or for a CSV file from the file beside it
// named "<name>_计次项目.csv", with the columns 会员卡号 (卡号), 服务编号, 可用次数 (次数) and
// optionally 服务名称, 交费金额 (金额), 交费日期.
#include "members/spreadsheet.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

namespace qv {
class Database;

// The most member rows one import takes.
inline constexpr int kMaxImportRows = 200000;

enum class ExistingCards { Skip, Update };

struct ImportOptions {
    ExistingCards existing = ExistingCards::Skip;
    bool createMissing = false;  // create the card levels and discount modes the file names and the database lacks
};

// The rows of the file: members and, when there are any, count items.
struct ImportSource {
    QString path;
    SheetTable members;
    SheetTable items;
    QString itemsOrigin;  // where the count items come from, for the preview; empty when none
    bool itemsFromSheet = false;  // a second sheet: ignored (with a note) when its titles are not those of count items
};

// The count-items file beside a CSV file: "<folder>/<name>_计次项目.csv".
QString countItemsFileFor(const QString& csvPath);
// Reads the file (and the count items); false with the reason when it cannot be read.
bool loadImportSource(const QString& path, ImportSource* out, QString* error);

enum class RowAction { Add, Change, Same, Skip, Refuse };

// One row of the preview.
struct ImportLine {
    bool item = false;  // a row of the count items, not of the members
    int row = 0;        // the row number in its sheet or file
    RowAction action = RowAction::Add;
    QString card;
    QString name;
    QString note;  // the reason of a refusal or a skip; the columns a change changes
};

struct ImportPlan {
    QString error;  // the file is refused as a whole: nothing else below holds
    QStringList columns;         // the titles recognised, in file order
    QStringList unknownColumns;  // titles listed and ignored
    QStringList notes;           // what else the reader should know (a password column not imported …)
    QVector<ImportLine> lines;   // members in file order, then the refused count items
    QStringList newLevels;       // created by the import (only when asked for)
    QStringList newModes;
    int adds = 0, changes = 0, same = 0, skips = 0, refusals = 0;
    int countItems = 0;         // count items the import writes
    double openingBalances = 0;  // sum of the deposits the import journals

    // Nothing refused: the import may run.
    bool importable() const { return error.isEmpty() && refusals == 0; }

    struct Work;
    std::shared_ptr<const Work> work;  // the checked values, for the import
};

// Called as rows are checked or written: done of total; false cancels (before anything is committed).
using ImportProgress = std::function<bool(int done, int total)>;

// The preview: reads nothing but the database and writes nothing.
ImportPlan planImport(Database& db, const ImportSource& source, const ImportOptions& options, const ImportProgress& progress = {});

struct ImportOutcome {
    bool done = false;       // committed
    bool cancelled = false;  // cancelled by the progress callback: nothing written
    QString error;           // refused or failed: nothing written
    ImportPlan plan;         // the plan the import carried out (checked again inside its transaction)
};

// The import, in one transaction: the plan is made again inside it, and when it refuses rows, or
// differs from the preview (when one is given) because the members changed in between, nothing is
// written. Opening balances are journalled in 会员充值 as deposits; imported members have no password.
ImportOutcome runImport(Database& db, const ImportSource& source, const ImportOptions& options,
                        const ImportPlan* preview = nullptr, const ImportProgress& progress = {});

// The preview as lines of text (the command line prints it; the window shows the same summary).
QString planSummary(const ImportPlan& plan, const ImportOptions& options);
QString actionText(RowAction a);

} // namespace qv
