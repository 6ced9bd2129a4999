/*
 * Keeps one dated copy of the database file per day in a folder and clears out old ones, judging
 * age by the file's timestamps rather than the date in its name.
 */
#include "app/exit_copy.h"

#include "data/db_files.h"
#include "data/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

QString exitCopyName(const QDate& day)
{
    return QStringLiteral("member") + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".zmb");
}

bool makeExitCopy(const QString& databaseFile, const QString& folder, const QDate& today)
{
    QDir dir(folder);
    if (!dir.exists() && !makeOwnerOnlyFolder(folder)) return false;
    // A failed copy never destroys the day's earlier one.
    const bool copied = copyFileReplacing(databaseFile, dir.filePath(exitCopyName(today)));
    // Runs even when the copy failed; the result still reports only the copy.
    pruneExitCopies(folder, today);
    return copied;
}

void pruneExitCopies(const QString& folder, const QDate& today)
{
    const QDate limit = today.addDays(-15);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.zmb")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files) {
        QDateTime created = f.birthTime();
        if (!created.isValid()) created = f.lastModified();  // file systems without a recorded creation time
        // The comparison is strict: with today at 20 March the limit is 5 March, so a file from 4
        // March goes and one from 5 March stays.
        if (limit > created.toUTC().date()) QFile::remove(f.absoluteFilePath());
    }
}

} // namespace qv
