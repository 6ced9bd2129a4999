/*
 * Backs up, restores and compacts a database on a PostgreSQL server, partly through pg_dump and
 * pg_restore and partly through SQL on a ServerLink. The tools take their connection from a
 * ClientEnvironment and run in runTool(), which turns a failure into a DbError. The dump functions
 * let that error out, while the backup, restore, compaction and exit copy turn it into an outcome
 * or a bool. restoreServer() fills and checks a second database before it exchanges names with the
 * live one, so the order of its steps must be kept.
 */
#include "maintenance/server_maintenance.h"

#include "app/exit_copy.h"
#include "data/OstrelDM.h"
#include "data/private_files.h"
#include "data/server_copy.h"
#include "data/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>

namespace qv {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Makes an SQL identifier that keeps its case and special characters; a quote inside is doubled,
// so a"b becomes "a""b". Database and table names in these statements cannot be sent as
// parameters, so they are joined into the text in this form.
QString quotedName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

void run(const std::function<void()>& step, const LongStepRunner& runner)
{
    // Without a runner the step simply runs on the calling thread.
    if (runner) runner(step);
    else step();
}

// pg_dump and pg_restore: the one on the path, else the newest installed.
QString clientTool(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, so 16 comes before 9, which text order would reverse. A folder name
    // that is not a whole number, such as 9.6, counts as 0 and goes to the end.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString path = lib.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(path).isExecutable()) return path;
    }
    throw DbError(QStringLiteral("找不到PostgreSQL的客户端程序%1，请安装postgresql-client").arg(name));
}

// What a child tool gets to reach the server: the connection in libpq's environment variables and
// the password in a password file that only this user can read, removed when the step ends.
class ClientEnvironment {
public:
    ClientEnvironment(const ServerSettings& s, const QString& database)
    {
        // In a password file a colon separates the fields and a backslash escapes. Backslashes are
        // doubled first, otherwise those added for the colons would be doubled too: a:b\c becomes
        // a\:b\\c.
        auto field = [](QString v) {
            v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            v.replace(QLatin1Char(':'), QStringLiteral("\\:"));
            return v;
        };
        m_passFile.setFileTemplate(QDir::tempPath() + QStringLiteral("/quorvia-pgpass-XXXXXX"));
        if (!m_passFile.open()) throw DbError(QStringLiteral("无法建立临时文件：") + m_passFile.errorString());
        restrictToOwner(m_passFile.fileName());
        // Host, port and database are wildcards, so the same line fits the live database and the
        // one being restored; only the user has to match.
        m_passFile.write((QStringLiteral("*:*:*:") + field(s.user) + QLatin1Char(':') + field(s.password) + QLatin1Char('\n')).toUtf8());
        // The tool opens the file by its name, so the line must have left the buffer before the
        // tool starts.
        m_passFile.flush();
        m_env = QProcessEnvironment::systemEnvironment();
        // Values inherited from the user's environment could win over the ones set here:
        // PGPASSWORD goes before the password file, and a service brings its own connection
        // parameters.
        for (const char* name : {"PGPASSWORD", "PGSERVICE", "PGSERVICEFILE", "PGOPTIONS"}) m_env.remove(QLatin1String(name));
        m_env.insert(QStringLiteral("PGHOST"), s.host);
        m_env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
        m_env.insert(QStringLiteral("PGUSER"), s.user);
        // An empty database name means the one in the settings; restoreServer() passes the fresh
        // database instead.
        m_env.insert(QStringLiteral("PGDATABASE"), database.isEmpty() ? s.name : database);
        m_env.insert(QStringLiteral("PGSSLMODE"), s.sslmode.isEmpty() ? QStringLiteral("prefer") : s.sslmode);
        m_env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
        m_env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("quorvia"));
        m_env.insert(QStringLiteral("PGPASSFILE"), m_passFile.fileName());
    }
    const QProcessEnvironment& env() const { return m_env; }

private:
    // Deletes its file when destroyed, so a ClientEnvironment has to live until the tool using its
    // env() has ended.
    QTemporaryFile m_passFile;
    QProcessEnvironment m_env;
};

// Runs a client tool to its end; throws DbError with the tool's own text when it fails.
// lines: receives its output line by line (else the output is dropped).
void runTool(const QString& name, const QStringList& args, const QProcessEnvironment& env,
             const std::function<void(const QByteArray&)>& lines = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Output that nobody reads would otherwise pile up in the process object's buffer.
    if (!lines) p.setStandardOutputFile(QProcess::nullDevice());
    p.start(clientTool(name), args);
    if (!p.waitForStarted(-1)) throw DbError(QStringLiteral("无法运行%1：%2").arg(name, p.errorString()));
    QByteArray err;
    while (p.state() != QProcess::NotRunning) {
        // No time limit, as a dump or restore may take long. Standard error is gathered along the
        // way because it becomes the text of the exception.
        p.waitForReadyRead(-1);
        err += p.readAllStandardError();
        if (lines)
            while (p.canReadLine()) lines(p.readLine());
    }
    p.waitForFinished(-1);
    err += p.readAllStandardError();
    if (lines) {
        while (p.canReadLine()) lines(p.readLine());
        // canReadLine() does not report a last line without a newline, so the remainder is handed
        // over here.
        const QByteArray rest = p.readAll();
        if (!rest.isEmpty()) lines(rest);
    }
    // After a crash the exit code says nothing reliable, so the exit status is tested as well.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString text = QString::fromUtf8(err).trimmed();
        if (text.isEmpty()) text = QStringLiteral("%1没有正常结束（退出码%2）").arg(name).arg(p.exitCode());
        throw DbError(text);
    }
}


} // namespace

// Writes to target plus ".part" and gives the file its final name only when pg_dump has succeeded,
// so a failed run leaves an earlier dump at target as it was. Failures come out as DbError.
void dumpServerDatabase(const ServerSettings& settings, const QString& target)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    // The dump is never readable by others, not even while it is written.
    if (!createOwnerOnlyFile(part)) throw DbError(QStringLiteral("无法写入“%1”").arg(shown(part)));
    try {
        ClientEnvironment env(settings, settings.name);
        runTool(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                                            QStringLiteral("--file=") + part},
                env.env());
    } catch (...) {
        // Catches everything so that no partial file stays behind, then passes the same exception
        // on.
        QFile::remove(part);
        throw;
    }
    std::error_code ec;
    // Replaces an existing target, which QFile::rename() would refuse to do.
    std::filesystem::rename(fsPath(part), fsPath(target), ec);
    if (ec) {
        QFile::remove(part);
        throw DbError(QStringLiteral("无法把备份文件放到“%1”").arg(shown(target)));
    }
    restrictToOwner(target);
}

bool isServerDump(const QString& file)
{
    QFile f(file);
    // An archive in pg_dump's custom format begins with these five bytes; a plain SQL dump does
    // not, and a shorter file fails the comparison too.
    return f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
}

QHash<QString, qint64> dumpRowCounts(const QString& dumpFile)
{
    // pg_restore writes the archive's data as copy blocks, one row a line (newlines in values are
    // escaped), without reaching any server.
    QHash<QString, qint64> counts;
    QString table;
    bool inCopy = false;
    qint64 n = 0;
    // Empty settings are enough, since nothing connects; the tool only needs an environment to run
    // in.
    ClientEnvironment env({}, {});
    runTool(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--file=-"), dumpFile}, env.env(),
            [&](const QByteArray& line) {
                if (inCopy) {
                    // A backslash inside a value is written doubled, so no row can look like this
                    // end mark. The form without a newline covers a last line that runTool() hands
                    // over as a remainder.
                    if (line == "\\.\n" || line == "\\.") {
                        // Adding creates an entry of 0 for a table without rows, so
                        // restoreServer() compares empty tables too.
                        counts[table] += n;
                        inCopy = false;
                    } else {
                        ++n;
                    }
                    return;
                }
                if (!line.startsWith("COPY ") || !line.trimmed().endsWith("FROM stdin;")) return;
                // COPY public."会员信息" ("会员卡号", …) FROM stdin;
                QString name = QString::fromUtf8(line.mid(5, line.indexOf(" (") > 0 ? line.indexOf(" (") - 5 : line.indexOf(" FROM") - 5));
                // From public."会员信息" the 7 characters of the schema go first, then the outer
                // quotes, and a doubled quote inside becomes single again. The bare name is what
                // quotedName() expects later.
                if (name.startsWith(QLatin1String("public."))) name = name.mid(7);
                if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                    name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
                table = name;
                n = 0;
                inCopy = true;
            });
    return counts;
}

MaintenanceOutcome backupServer(const ServerSettings& settings, const QString& typedFolder, const LongStepRunner& runLongStep)
{
    auto failed = [&typedFolder](const QString& why) {
        return MaintenanceOutcome{false, QStringLiteral("数据备份失败！\n备份路径：%1\n原因：%2。").arg(typedFolder, why)};
    };
    // Both folder checks come before the dump, so a wrong path fails without contacting the
    // server.
    if (trimmed(typedFolder).isEmpty()) return failed(QStringLiteral("没有选择备份路径"));
    if (!QFileInfo(typedFolder).isDir()) return failed(QStringLiteral("文件夹不存在"));
    try {
        run([&] { dumpServerDatabase(settings, QDir::cleanPath(backupTarget(typedFolder))); }, runLongStep);
    } catch (const DbError& e) {
        return failed(e.text());
    }
    return {true, QStringLiteral("恭喜，您已经备份数据成功！")};
}

MaintenanceOutcome restoreServer(TOstrelDMForm& dm, const ServerSettings& settings, const QString& chosenFile,
                                 const LongStepRunner& runLongStep)
{
    // Builds only the message. The sentence that the current data has not changed is left out when
    // unchanged is false.
    auto failed = [&chosenFile](const QString& why, bool unchanged = true) {
        return QStringLiteral("数据恢复失败！\n恢复文件：%1\n原因：%2。%3")
            .arg(chosenFile, why, unchanged ? QStringLiteral("\n当前数据没有改变。") : QString());
    };
    const bool wasOpen = dm.mainADOC.isOpen();
    if (!QFileInfo(chosenFile).isFile()) return {false, failed(QStringLiteral("找不到恢复文件")), wasOpen};
    if (!isServerDump(chosenFile))
        return {false, failed(QStringLiteral("所选文件不是服务器数据库的备份（服务器上的数据备份写成的文件）")), wasOpen};

    const QString live = settings.name;
    // With a live database "member", "member_restore" receives the dump and "member_old" holds the
    // present data during the switch.
    const QString fresh = live + QStringLiteral("_restore");
    const QString old = live + QStringLiteral("_old");
    const QString busy = QStringLiteral("其他收银台（或另一个本程序）正在使用服务器上的数据库，请先退出它们再恢复");

    // Checked first, so that nothing is done in vain; checked again after the program's own
    // connection is closed, right before the switch.
    try {
        ServerLink link(settings);
        const QStringList others = otherConnections(link, live);
        // The program's own open server connection counts as one, so then a second one refuses the
        // restore; without it a single one does.
        if (others.size() > (wasOpen && dm.mainADOC.isServer() ? 1 : 0)) return {false, failed(busy), wasOpen};
        // Creating a database needs this right, so its absence is reported before the long step
        // starts.
        if (link.value(QStringLiteral("select rolcreatedb or rolsuper from pg_roles where rolname = current_user")) != QLatin1String("t"))
            return {false,
                    failed(QStringLiteral("数据库用户“%1”没有建立数据库的权限（CREATEDB）；服务器上的数据恢复先把备份恢复到一个新的数据库，"
                                          "检查无误后才替换当前数据库，需要这个权限")
                               .arg(settings.user)),
                    wasOpen};
    } catch (const DbError& e) {
        return {false, failed(e.text()), wasOpen};
    }

    // The dump goes into a fresh database and is checked there while the live one stays as it is.
    QString why;
    // A DbError is turned into why inside the step and need not cross the runner. If why is still
    // empty afterwards, the fresh database is filled and checked.
    run([&] {
        try {
            ServerLink link(settings);
            // A database left by an earlier restore would make the creation below fail. That one
            // starts from template0 because PostgreSQL accepts a differing encoding or collation
            // only with this template.
            link.exec(QStringLiteral("drop database if exists ") + quotedName(fresh));
            // The C collation: text orders and compares byte for byte, as in the database file.
            link.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'")
                          .arg(quotedName(fresh)));
        } catch (const DbError& e) {
            why = QStringLiteral("无法在服务器上建立新的数据库：") + e.text();
            return;
        }
        try {
            try {
                ClientEnvironment env(settings, fresh);
                // The first error ends the run, and the single transaction rolls everything back.
                // Without owners and privileges the objects belong to the connecting user, so
                // roles named in the dump need not exist here. --no-password makes the tool fail
                // instead of waiting for a prompt.
                runTool(QStringLiteral("pg_restore"),
                        {QStringLiteral("--no-password"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                         QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"), QStringLiteral("--dbname=") + fresh,
                         chosenFile},
                        env.env());
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("备份文件无法恢复到服务器上（%1）").arg(e.text()));
            }
            // Counted from the archive itself, so the comparison below does not depend on what
            // pg_restore reported.
            const QHash<QString, qint64> expected = dumpRowCounts(chosenFile);
            ServerLink check(settings, fresh);
            QStringList missing, differing;
            // to_regclass gives null for a missing table instead of an error. It reads its
            // argument as an identifier, hence the quoted name even in a parameter.
            for (const QString& t : coreTables())
                if (check.value(QStringLiteral("select to_regclass($1) is not null"), {quotedName(t)}) != QLatin1String("t"))
                    missing << t;
            if (!missing.isEmpty())
                throw DbError(QStringLiteral("备份文件不是本系统完整的数据库（缺少数据表：%1）").arg(missing.join(QStringLiteral("、"))));
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                // If the dump holds 120 rows and this finds 118, the table is listed with both
                // numbers and the restore is refused.
                const qint64 n = check.value(QStringLiteral("select count(*) from ") + quotedName(it.key())).toLongLong();
                if (n != it.value()) differing << QStringLiteral("“%1”（备份%2行，恢复%3行）").arg(it.key()).arg(it.value()).arg(n);
            }
            if (!differing.isEmpty()) throw DbError(QStringLiteral("恢复后行数不一致：") + differing.join(QStringLiteral("、")));
        } catch (const DbError& e) {
            why = e.text();
        }
    }, runLongStep);

    // An error here is swallowed so that it does not hide the real reason; a database that stays
    // is dropped at the start of the next restore.
    auto dropFresh = [&] {
        try {
            ServerLink link(settings);
            link.exec(QStringLiteral("drop database if exists ") + quotedName(fresh));
        } catch (const DbError&) {
        }
    };
    if (!why.isEmpty()) {
        dropFresh();
        return {false, failed(why), wasOpen};
    }

    // The switch: the live database is renamed aside and the fresh one takes its name. Renaming
    // needs every connection to both closed, the program's own too; they are made from a third.
    dm.closeDatabase();
    // Ends a restore that failed after the close: the outcome is a failure even when the
    // connection opens again, and its third field tells whether it did.
    auto reconnect = [&](const QString& reason, bool changed) -> MaintenanceOutcome {
        QString text = failed(reason, !changed);
        bool reconnected = true;
        try {
            dm.openServerDatabase(settings, installSettings().initialSuperPassword);
        } catch (const DbError& e) {
            reconnected = false;
            text += QStringLiteral("\n数据库无法重新打开：") + e.text();
        }
        return {false, text, reconnected, true};
    };
    // PostgreSQL will not rename the database a session is connected to, so this link goes to a
    // maintenance database. template1 is tried when postgres cannot be reached, and why keeps the
    // text of the last failure.
    std::unique_ptr<ServerLink> admin;
    for (const QString& db : {QStringLiteral("postgres"), QStringLiteral("template1")}) {
        try {
            admin = std::make_unique<ServerLink>(settings, db);
            break;
        } catch (const DbError& e) {
            why = e.text();
        }
    }
    if (!admin) {
        dropFresh();
        return reconnect(QStringLiteral("无法连接服务器的维护数据库（postgres）：") + why, false);
    }
    try {
        // The program's own connection is closed by now, so any connection found belongs to
        // someone else and stops the switch.
        const QStringList others = otherConnections(*admin, live, 3000);
        if (!others.isEmpty()) {
            admin.reset();
            dropFresh();
            return reconnect(busy, false);
        }
        // A database left from an earlier restore would occupy the name that the next statement
        // needs.
        admin->exec(QStringLiteral("drop database if exists ") + quotedName(old));
        admin->exec(QStringLiteral("alter database %1 rename to %2").arg(quotedName(live), quotedName(old)));
    } catch (const DbError& e) {
        admin.reset();
        dropFresh();
        return reconnect(QStringLiteral("无法替换当前数据库：") + e.text(), false);
    }
    try {
        // Until this succeeds no database carries the live name; on failure the catch tries to
        // give the old one its name back.
        admin->exec(QStringLiteral("alter database %1 rename to %2").arg(quotedName(fresh), quotedName(live)));
    } catch (const DbError& e) {
        try { admin->exec(QStringLiteral("alter database %1 rename to %2").arg(quotedName(old), quotedName(live))); } catch (const DbError&) {}
        admin.reset();
        dropFresh();
        return reconnect(QStringLiteral("无法替换当前数据库：") + e.text(), false);
    }
    try {
        // Opening is the last test of the restored database. admin stays connected meanwhile,
        // because going back needs two more renames.
        dm.openServerDatabase(settings, installSettings().initialSuperPassword);
    } catch (const DbError& e) {
        // The restored database will not open as ours: the old one takes its name back.
        dm.closeDatabase();
        try {
            admin->exec(QStringLiteral("alter database %1 rename to %2").arg(quotedName(live), quotedName(fresh)));
            admin->exec(QStringLiteral("alter database %1 rename to %2").arg(quotedName(old), quotedName(live)));
        } catch (const DbError& e2) {
            // Passes true, so the message does not claim unchanged data but names the database
            // that holds the original. Nothing is dropped on this path.
            return reconnect(QStringLiteral("恢复的数据库无法打开（%1），原数据库改回原名也失败了（%2）：原数据保存在服务器的数据库“%3”中")
                                 .arg(e.text(), e2.text(), old),
                             true);
        }
        admin.reset();
        dropFresh();
        return reconnect(QStringLiteral("恢复的数据库无法打开（%1）").arg(e.text()), false);
    }
    try {
        // The previous data goes only after the restored database has opened, and a failure here
        // does not make the restore a failure.
        admin->exec(QStringLiteral("drop database if exists ") + quotedName(old));
    } catch (const DbError&) {
        // Left for the next restore (which drops it first) when something still holds it.
    }
    return {true, QStringLiteral("恭喜，您已经恢复数据成功！"), true, true};
}

// Vacuums the shop's tables one by one on its own link and skips those the database does not have.
// VACUUM cannot run inside a transaction block, so the statements must not be wrapped in one. The
// first DbError ends the loop, and the program's connection is never closed.
MaintenanceOutcome compactServer(const ServerSettings& settings, const LongStepRunner& runLongStep)
{
    QString why;
    run([&] {
        try {
            ServerLink link(settings);
            for (const QString& t : shopTables())
                if (link.value(QStringLiteral("select to_regclass($1) is not null"), {quotedName(t)}) == QLatin1String("t"))
                    link.exec(QStringLiteral("vacuum (analyze) ") + quotedName(t));
        } catch (const DbError& e) {
            why = e.text();
        }
    }, runLongStep);
    if (!why.isEmpty()) return {false, QStringLiteral("压缩失败：") + why, true, false};
    return {true, QStringLiteral("恭喜，您已经压缩数据成功！"), true, false};
}

bool makeServerExitCopy(const ServerSettings& settings, const QString& folder, const QDate& today)
{
    QDir dir(folder);
    // The folder is created when missing; if that fails, no dump is tried.
    if (!dir.exists() && !makeOwnerOnlyFolder(folder)) return false;
    bool written = true;
    try {
        dumpServerDatabase(settings, dir.filePath(exitCopyName(today)));
    } catch (const DbError&) {
        written = false;
    }
    // Runs after a failed dump too; the return value tells only whether today's copy was written.
    pruneExitCopies(folder, today);
    return written;
}

} // namespace qv
