/*
 * Runs a member import from the command line, from the arguments to the exit code. The arguments
 * become a file name and import options, and the file is read before the database is opened, so an
 * unreadable file ends the run early. The plan is then made and printed, and either a dry run
 * stops there or the same plan goes on to the import. Results go to standard output, errors and
 * progress to standard error. Wrong usage returns 2, other failures 1.
 */
#include "members/member_import_command.h"

#include "app/database_choice.h"
#include "app/session.h"
#include "data/OstrelDM.h"
#include "data/install_settings.h"
#include "data/password.h"
#include "members/member_import.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

namespace qv {

int importMembersCommand(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto usage = [&] {
        err << QStringLiteral("用法：quorvia import-members 文件 [--dry-run] [--update] [--create-missing]\n"
                              "  --dry-run         只检查文件并显示预览，不写入数据库\n"
                              "  --update          修改已有的会员（默认跳过已有的会员卡号）\n"
                              "  --create-missing  创建文件中有而数据库中没有的会员卡等级和优惠方式\n");
        return 2;
    };
    QString file;
    bool dryRun = false;
    ImportOptions options;
    // A second file name or an unknown option starting with "--" ends in the usage text, so a file
    // whose name starts with "--" can't be given.
    for (const QString& a : args) {
        if (a == QLatin1String("--dry-run")) dryRun = true;
        else if (a == QLatin1String("--update")) options.existing = ExistingCards::Update;
        else if (a == QLatin1String("--create-missing")) options.createMissing = true;
        else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) return usage();
        else file = a;
    }
    if (file.isEmpty()) return usage();

    ImportSource source;
    QString error;
    out << QStringLiteral("文件：") << file << '\n';
    if (!loadImportSource(file, &source, &error)) {
        err << error << '\n';
        return 1;
    }
    installSettings() = InstallSettings::load(InstallSettings::defaultPath());
    setHashCost(installSettings().hashCost == QLatin1String("minimum") ? HashCost::Minimum : HashCost::Interactive);
    if (!OstrelDMForm) OstrelDMForm = new TOstrelDMForm;
    try {
        openConfiguredDatabase(*OstrelDMForm, installSettings());
    } catch (const DbError& e) {
        err << openFailureMessage(installSettings(), e) << '\n';
        return 1;
    }
    // An operator already set is kept; otherwise the import runs as kSuperUser.
    if (currentOperator().isEmpty()) setCurrentOperator(kSuperUser);
    Database& db = OstrelDMForm->mainADOC;

    if (!source.itemsOrigin.isEmpty()) out << QStringLiteral("计次项目：") << source.itemsOrigin << '\n';
    ImportPlan plan;
    try {
        plan = planImport(db, source, options);
    } catch (const DbError& e) {
        err << e.text() << '\n';
        return 1;
    }
    // Checked before the summary, because no other field of the plan holds when error is set.
    if (!plan.error.isEmpty()) {
        err << plan.error << '\n';
        return 1;
    }
    out << planSummary(plan, options) << '\n';
    if (dryRun) {
        out << (plan.importable() ? QStringLiteral("试运行：文件可以导入，没有写入数据库。\n")
                                  : QStringLiteral("试运行：文件有被拒绝的行，不能导入。\n"));
        return plan.importable() ? 0 : 1;
    }
    if (!plan.importable()) {
        err << QStringLiteral("有%1行被拒绝，没有导入任何会员：请改正文件后再导入。\n").arg(plan.refusals);
        return 1;
    }
    // Flushed so that the buffered preview appears before the progress lines, which go to the
    // other stream.
    out.flush();
    int lastTenth = -1;
    const ImportOutcome outcome = runImport(db, source, options, &plan, [&](int done, int total) {
        // One line for each new tenth: with 250 rows, done 0 to 24 gives 0 and 25 gives 1.
        // Starting at -1 makes the first call print, and a total of 0 counts as 10 instead of
        // dividing by zero.
        const int tenth = total > 0 ? done * 10 / total : 10;
        if (tenth != lastTenth) {
            err << QStringLiteral("写入 %1/%2\n").arg(done).arg(total);
            err.flush();
            lastTenth = tenth;
        }
        return true;
    });
    if (!outcome.done) {
        err << outcome.error << '\n';
        return 1;
    }
    out << QStringLiteral("已导入：新增会员%1位，修改%2位。\n").arg(outcome.plan.adds).arg(outcome.plan.changes);
    return 0;
}

} // namespace qv
