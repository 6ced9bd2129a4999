#include "data/db_files.h"

#include "data/db.h"
#include "data/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace qv {

namespace {
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }
} // namespace

bool copyFileReplacing(const QString& source, const QString& target, QString* reason)
{
    auto failed = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    const QFileInfo from(source);
    if (!from.exists()) return failed(QStringLiteral("找不到文件“%1”").arg(shown(source)));
    if (from.isDir()) return failed(QStringLiteral("“%1”是一个文件夹，不是文件").arg(shown(source)));
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) return failed(QStringLiteral("文件夹“%1”不存在").arg(shown(folder)));

    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(source);
    if (!in.copy(part)) {
        QFile::remove(part);
        return failed(QStringLiteral("无法写入“%1”（%2）").arg(shown(target), in.errorString()));
    }
    // Copies of the database are the owner's only, whatever the rights of the source.
    if (!restrictToOwner(part)) {
        QFile::remove(part);
        return failed(QStringLiteral("无法设置“%1”的访问权限").arg(shown(target)));
    }
    // Only a complete copy takes the place of the old target.
    QFile old(target);
    if (old.exists() && !old.remove()) {
        QFile::remove(part);
        return failed(QStringLiteral("无法替换“%1”（%2）").arg(shown(target), old.errorString()));
    }
    QFile done(part);
    if (!done.rename(target)) {
        const QString why = done.errorString();
        QFile::remove(part);
        return failed(QStringLiteral("无法写入“%1”（%2）").arg(shown(target), why));
    }
    return true;
}

void copyOpenDatabase(Database& db, const QString& target)
{
    if (!db.isOpen()) throw DbError(QStringLiteral("数据库未打开"));
    if (db.inTransaction()) throw DbError(QStringLiteral("数据库正在写入，请稍后再试"));
    // A deferred transaction that has read holds the shared lock: another connection may prepare
    // its changes but cannot write them into the file until the lock is given back.
    const int usualTimeout = db.busyTimeout();
    db.setBusyTimeout(10000);
    QString reason;
    bool copied = false;
    try {
        db.execScript(QStringLiteral("begin"));
        db.scalar(QStringLiteral("select count(*) from sqlite_master"));
        copied = copyFileReplacing(db.path(), target, &reason);
        db.execScript(QStringLiteral("rollback"));
    } catch (...) {
        if (!sqlite3_get_autocommit(db.handle())) sqlite3_exec(db.handle(), "rollback", nullptr, nullptr, nullptr);
        db.setBusyTimeout(usualTimeout);
        throw;
    }
    db.setBusyTimeout(usualTimeout);
    if (!copied) throw DbError(reason);
}

void writeCompactedCopy(const QString& source, const QString& key, const QString& target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw DbError(QStringLiteral("无法删除“%1”").arg(shown(target)));
    try {
        if (!QFileInfo(source).isFile()) throw DbError(QStringLiteral("找不到数据库文件：") + shown(source));
        // The compacted file takes the place of the live one: owner-only from the first byte.
        if (!createOwnerOnlyFile(target)) throw DbError(QStringLiteral("无法建立文件“%1”").arg(shown(target)));
        Database db;
        // Attached files take the open flags of the connection: allow the copy to be created.
        db.open(source, key, true);
        // The copy is keyed with the same password; the export rebuilds every table and index
        // page by page, so the free space of the old file stays behind.
        db.exec(QStringLiteral("attach database :file as [compacted] key :key"),
                {{QStringLiteral("file"), target}, {QStringLiteral("key"), key}});
        db.scalar(QStringLiteral("select sqlcipher_export('compacted')"));
        // The export numbers the rows of tables without a key of their own afresh: the day's
        // reminders, kept up to date by member rowid, are made whole again at the next login.
        if (db.scalar(QStringLiteral("select count(*) from [compacted].sqlite_master where name='每日提醒状态'")).toInt() > 0)
            db.execScript(QStringLiteral("delete from [compacted].[每日提醒状态]; delete from [compacted].[每日提醒变更];"));
        db.execScript(QStringLiteral("detach database [compacted]"));
        db.close();
        checkDatabaseFile(target, key, {});
    } catch (...) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
}

void checkDatabaseFile(const QString& path, const QString& key, const QStringList& tables)
{
    const QFileInfo fi(path);
    if (!fi.exists()) throw DbError(QStringLiteral("找不到文件“%1”").arg(shown(path)));
    if (fi.isDir()) throw DbError(QStringLiteral("“%1”是一个文件夹，不是数据文件").arg(shown(path)));
    Database db;
    try {
        db.open(path, key);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("“%1”不是本系统的数据文件，或不是用本系统的密码加密的（%2）").arg(shown(path), e.text()));
    }
    QString problem;
    try {
        QVector<QVector<QVariant>> rows;
        db.query(QStringLiteral("pragma quick_check"), {}, nullptr, &rows);
        if (rows.size() != 1 || rows.first().value(0).toString() != QLatin1String("ok"))
            problem = rows.isEmpty() ? QStringLiteral("检查无结果") : rows.first().value(0).toString();
    } catch (const DbError& e) {
        problem = e.text();
    }
    if (!problem.isEmpty()) throw DbError(QStringLiteral("数据文件“%1”已损坏（%2）").arg(shown(path), problem));
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select name from sqlite_master where type='table'"), {}, nullptr, &rows);
    QStringList have;
    for (const auto& r : rows) have << r.value(0).toString();
    for (const QString& t : tables)
        if (!have.contains(t))
            throw DbError(QStringLiteral("“%1”不是本系统的数据文件（缺少表“%2”）").arg(shown(path), t));
}

QString openFailureReason(const QString& providerText)
{
    const auto is = [&](int code) { return providerText == QString::fromUtf8(sqlite3_errstr(code)); };
    if (is(SQLITE_NOTADB)) return QStringLiteral("该文件不是本系统的数据库，或者它的数据库密码与本机的设置不同。");
    if (is(SQLITE_CORRUPT)) return QStringLiteral("该文件已损坏或不完整。");
    if (is(SQLITE_CANTOPEN)) return QStringLiteral("无法在该位置打开或建立文件（文件夹不存在或不能写入）。");
    return {};
}

} // namespace qv
