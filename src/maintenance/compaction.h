#pragma once
// Compaction of the database file: a compacted copy "member1.zmd" beside it, with the same
// password, put in the place of the old file once it is complete.
#include "maintenance/backup_restore.h"

#include <functional>

namespace qv {

inline const QString kCompactedFileName = QStringLiteral("member1.zmd");

// 开始压缩: closes the connection, removes a leftover "member1.zmd", writes the compacted copy,
// swaps it in and re-opens. The old file stays until the new one opens; a failed compaction
// leaves it in place and reconnected.
MaintenanceOutcome compactDatabase(TOstrelDMForm& dm, const LongStepRunner& runLongStep = {});

} // namespace qv
