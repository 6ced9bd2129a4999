/*
 * Opens the database the settings choose, either the local file or a server, and words the
 * messages around it. When opening throws, the caller passes the same settings and the error to
 * openFailureMessage(), which adds an explanation where the provider's text is recognised.
 * databaseInUse() names the open database, or the configured one while none is open.
 */
#include "app/database_choice.h"

#include "data/OstrelDM.h"
#include "data/db_files.h"
#include "data/install_settings.h"

#include <QDir>

namespace qv {

void openConfiguredDatabase(TOstrelDMForm& dm, const InstallSettings& settings)
{
    // Has to come before the backend is looked at; otherwise settings already marked as unusable
    // would still be used to open something.
    if (!settings.problem.isEmpty()) throw DbError(settings.problem);
    if (settings.backend == Backend::Server)
        dm.openServerDatabase(settings.server, settings.initialSuperPassword);
    else
        dm.openDatabase(databasePath(), settings.databasePassword, settings.initialSuperPassword);
}

// Looks for known phrases in the provider's text, ignoring case; the first match wins, so the
// order of the tests matters. A refusal such as "no pg_hba.conf entry for host ..., SSL off" also
// contains "SSL" and would be reported as an encryption problem if that test came first.
QString serverFailureReason(const QString& serverText)
{
    const auto has = [&](const char* words) { return serverText.contains(QLatin1String(words), Qt::CaseInsensitive); };
    if (has("password authentication failed") || has("no password supplied") || has("authentication failed"))
        return QStringLiteral("服务器拒绝了登录：用户名或密码不对。请检查 quorvia.conf 中 [database] 的 user 和 password。");
    // Both parts are needed: "does not exist" also ends the message about a missing role, which
    // the next test handles.
    if (has("database \"") && has("does not exist"))
        return QStringLiteral("服务器上没有这个数据库。请检查 quorvia.conf 中 [database] 的 name，或者请管理员在服务器上建立它。");
    if (has("role \"") && has("does not exist"))
        return QStringLiteral("服务器上没有这个用户。请检查 quorvia.conf 中 [database] 的 user。");
    if (has("no pg_hba.conf entry"))
        return QStringLiteral("服务器不允许从本机连接（服务器的 pg_hba.conf 中没有本机的登记）。");
    if (has("CONNECT privilege") || has("permission denied for database"))
        return QStringLiteral("该用户没有连接这个数据库的权限。");
    if (has("SSL") || has("certificate") || has("sslmode"))
        return QStringLiteral("加密连接没有建立：请检查 quorvia.conf 中 [database] 的 sslmode 和服务器的证书（见操作手册）。");
    if (has("too many clients") || has("connection slots are reserved"))
        return QStringLiteral("服务器的连接数已满，请稍后再试，或请管理员调高服务器的连接数。");
    if (has("starting up") || has("shutting down") || has("in recovery mode"))
        return QStringLiteral("服务器正在启动或关闭，请稍后再试。");
    // These broad connection phrases are tried last, so a text that also names a more specific
    // cause has already been answered above.
    if (has("Connection refused") || has("could not connect") || has("timeout expired") || has("timed out") ||
        has("could not translate host name") || has("No route to host") || has("Network is unreachable"))
        return QStringLiteral("服务器没有运行，或者地址、端口不对，或者网络不通。请确认服务器已经启动，并检查 quorvia.conf 中 [database] 的 host 和 port。");
    // An empty result makes openFailureMessage() leave out the explanation line.
    return {};
}

QString openFailureMessage(const InstallSettings& settings, const DbError& e)
{
    // A section that cannot be used says so itself.
    if (!settings.problem.isEmpty() && e.text() == settings.problem) return e.text();
    QString head;
    QString reason;
    if (settings.backend == Backend::Server) {
        head = QStringLiteral("无法连接数据库服务器：%1:%2（数据库 %3）")
                   .arg(settings.server.host).arg(settings.server.port).arg(settings.server.name);
        reason = serverFailureReason(e.text());
    } else {
        head = QStringLiteral("无法打开数据库文件：") + databasePath();
        reason = openFailureReason(e.text());
    }
    // Gives three lines when the reason is known (what was opened, why it failed, the provider's
    // text) and two when it is not.
    return head + QLatin1Char('\n') + (reason.isEmpty() ? QString() : reason + QLatin1Char('\n')) + e.text();
}

QString databaseInUse()
{
    // An open database describes itself, so the answer stays right even if the settings now say
    // something else.
    if (OstrelDMForm && OstrelDMForm->mainADOC.isOpen()) {
        const Database& db = OstrelDMForm->mainADOC;
        if (db.isServer()) return QStringLiteral("数据库：") + db.describe();
        return QStringLiteral("数据文件：") + QDir::toNativeSeparators(db.path());
    }
    if (installSettings().backend == Backend::Server) return QStringLiteral("数据库：") + installSettings().server.describe();
    return QStringLiteral("数据文件：") + QDir::toNativeSeparators(databasePath());
}

} // namespace qv
