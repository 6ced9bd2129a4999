/*
 * Carries out the two command-line copies, both as one chain: parse the arguments, load the
 * settings, pick the file's key, copy with a progress printer and turn the outcome into an exit
 * code. A wrong command line gives 2, a failure 1 and a complete copy 0. The settings have to be
 * loaded before the key is picked, because fileKey() and the copy read installSettings().
 */
#include "maintenance/move_commands.h"

#include "data/install_settings.h"
#include "data/password.h"
#include "data/server_copy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace qv {

namespace {

// An empty file with ok still true means that no file was named: copyToServerCommand() then takes
// the default, copyToFileCommand() shows its usage.
struct Parsed {
    QString file;
    bool keyFromStdin = false;
    bool ok = true;
};

Parsed parse(const QStringList& args)
{
    Parsed p;
    for (const QString& a : args) {
        // Tested before the general "-" case, which would reject it. A second file name also
        // clears ok: "a.zmd b.zmd" keeps a.zmd and fails.
        if (a == QLatin1String("--key-stdin")) p.keyFromStdin = true;
        else if (a.startsWith(QLatin1String("-")) || !p.file.isEmpty()) p.ok = false;
        else p.file = a;
    }
    return p;
}

// The settings of quorvia.conf; false (with the reason printed) when they name no server.
bool loadServerSettings(QTextStream& err)
{
    // Replaces the shared settings even when the function then returns false.
    installSettings() = InstallSettings::load(InstallSettings::defaultPath());
    setHashCost(installSettings().hashCost == QLatin1String("minimum") ? HashCost::Minimum : HashCost::Interactive);
    if (installSettings().backend == Backend::Server) return true;
    err << QStringLiteral("设置文件 %1 中没有数据库服务器：请在 [database] 中写上 backend=postgresql 和服务器的 host、port、name、user、password。\n")
               .arg(QDir::toNativeSeparators(InstallSettings::defaultPath()));
    return false;
}

QString fileKey(bool fromStdin)
{
    // An empty result is possible: no configured password, an empty line or an input at its end.
    if (!fromStdin) return installSettings().filePassword;
    QTextStream in(stdin);
    return in.readLine();
}

// Prints a line when a table starts and then every tenth of it.
CopyProgress printer(QTextStream& err)
{
    // Shared by all copies of the callback, so they remember the same last line printed.
    auto last = std::make_shared<QPair<QString, qint64>>();
    return [&err, last](const QString& table, qint64 done, qint64 total) {
        // With 200 rows, 39 done gives 1 and 40 gives 2, which prints a line. An empty table
        // counts as 10 at once, so it prints once and there is no division by zero.
        const qint64 tenth = total > 0 ? done * 10 / total : 10;
        if (table == last->first && tenth == last->second) return;
        err << QStringLiteral("%1  %2/%3\n").arg(table).arg(done).arg(total);
        err.flush();
        *last = {table, tenth};
    };
}

int finish(const CopyOutcome& r, const QElapsedTimer& t, QTextStream& out, QTextStream& err)
{
    if (!r.done) {
        err << r.message << '\n';
        return 1;
    }
    out << r.message << '\n' << QStringLiteral("用时%1秒。\n").arg(t.elapsed() / 1000.0, 0, 'f', 1);
    return 0;
}

} // namespace

int copyToServerCommand(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const Parsed p = parse(args);
    if (!p.ok) {
        err << QStringLiteral("用法：quorvia copy-to-server [数据文件] [--key-stdin]\n"
                              "  把数据文件（默认为程序的 data/member.zmd）复制到 quorvia.conf 中的服务器上的空数据库\n"
                              "  --key-stdin  从标准输入读一行作为数据文件的密码（默认为 [database] file_password）\n");
        return 2;
    }
    if (!loadServerSettings(err)) return 1;
    const QString file = p.file.isEmpty() ? databasePath() : p.file;
    const QString key = fileKey(p.keyFromStdin);
    out << QStringLiteral("数据文件：%1\n服务器：%2\n").arg(QDir::toNativeSeparators(file), installSettings().server.describe());
    // The stream is buffered; without the flush these lines could appear after the progress on
    // standard error.
    out.flush();
    QElapsedTimer t;
    t.start();
    return finish(copyFileToServer(file, key, installSettings().server, printer(err)), t, out, err);
}

int copyToFileCommand(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const Parsed p = parse(args);
    if (!p.ok || p.file.isEmpty()) {
        err << QStringLiteral("用法：quorvia copy-to-file 新数据文件 [--key-stdin]\n"
                              "  把 quorvia.conf 中的服务器上的数据复制到一个新的加密数据文件（已有的文件不会被覆盖）\n"
                              "  --key-stdin  从标准输入读一行作为新文件的密码（默认为 [database] file_password）\n");
        return 2;
    }
    if (!loadServerSettings(err)) return 1;
    const QString key = fileKey(p.keyFromStdin);
    // The new file is encrypted with this key, so an empty one is refused before the copy starts.
    if (key.isEmpty()) {
        err << QStringLiteral("数据文件的密码不能为空。\n");
        return 1;
    }
    out << QStringLiteral("服务器：%1\n数据文件：%2\n").arg(installSettings().server.describe(), QDir::toNativeSeparators(p.file));
    out.flush();
    QElapsedTimer t;
    t.start();
    return finish(copyServerToFile(installSettings().server, p.file, key, printer(err)), t, out, err);
}

} // namespace qv
