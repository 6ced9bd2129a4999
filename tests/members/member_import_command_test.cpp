#include "data/db.h"
#include "support/test_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {
struct Outcome {
    int code = -1;
    QString out, err;
};
} // namespace

// The program's own command line, run as a shop would run it: its database beside a copy of it.
TEST(ImportMembersCommand, PrintsThePreviewAndImportsOnlyAFileWithoutRefusals)
{
    const QString built = QCoreApplication::applicationDirPath() + "/quorvia";
    if (!QFile::exists(built)) GTEST_SKIP() << "the program is not built";
    QTemporaryDir dir;
    const QString exe = dir.path() + "/quorvia";
    ASSERT_TRUE(QFile::copy(built, exe));
    QFile::setPermissions(exe, QFile::permissions(built));
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(exe, QStringList{"import-members"} + args);
        p.waitForFinished(120000);
        return Outcome{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                   QString::fromUtf8(p.readAllStandardError())};
    };
    const auto write = [&](const QString& text) {
        QFile f(dir.path() + "/m.csv");
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    };
    const auto members = [&] {
        Database db;
        db.open(dir.path() + "/data/member.zmd", test::kKey);
        return db.scalar("select count(*) from [会员信息]").toInt();
    };

    write("卡号,姓名,等级\n1001,张三,\n1002,李四,金卡\n");
    Outcome r = run({"m.csv", "--dry-run"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("被拒绝：1行\n  会员资料第3行（卡号1002）：会员卡等级“金卡”不存在\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("试运行：文件有被拒绝的行，不能导入。"));
    r = run({"m.csv"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("有1行被拒绝，没有导入任何会员：请改正文件后再导入。")) << r.err.toStdString();
    EXPECT_EQ(members(), 1);

    r = run({"m.csv", "--dry-run", "--create-missing"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("将新建的会员卡等级：金卡"));
    EXPECT_TRUE(r.out.contains("试运行：文件可以导入，没有写入数据库。"));
    EXPECT_EQ(members(), 1);
    r = run({"m.csv", "--create-missing"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("已导入：新增会员2位，修改0位。"));
    EXPECT_EQ(members(), 3);

    r = run({"nowhere.csv"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "文件“nowhere.csv”不存在。\n");
    EXPECT_EQ(run({"m.csv", "--force"}).code, 2);
    EXPECT_EQ(run({}).code, 2);
}
