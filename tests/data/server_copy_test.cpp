// Moving a shop's file onto a server and back. Every test needs the server: it runs in the server
// run (Server.…) and says so in the file run.
#include "data/server_copy.h"

#include "data/db.h"
#include "data/schema.h"
#include "support/test_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv;

namespace {

// A database of the test server with nothing in it, dropped at the end.
class EmptyServerDb {
public:
    // A connection to the postgres database does the work, because PostgreSQL cannot create or
    // drop a database through a connection to that same database.
    EmptyServerDb()
    {
        // The process number and this counter make each name distinct: the first object in process
        // 4000 gets qvmove_4000_1, the second qvmove_4000_2. Two test runs side by side on one
        // server therefore do not meet.
        static int n = 0;
        m_settings = test::testServer();
        m_settings.name = QStringLiteral("qvmove_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        ServerLink admin(m_settings, QStringLiteral("postgres"));
        // Clears a database left behind by an earlier process that had the same number and ended
        // without its destructor.
        admin.exec(QStringLiteral("drop database if exists ") + m_settings.name);
        // PostgreSQL accepts an encoding and locale that differ from the server's defaults only
        // with template0. The C locale makes text order the same on every test server.
        admin.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'").arg(m_settings.name));
    }
    // The force option ends sessions still open on the database, which would otherwise make the
    // drop fail. A DbError is swallowed because an exception leaving a destructor would end the
    // whole test program.
    ~EmptyServerDb()
    {
        try {
            ServerLink admin(m_settings, QStringLiteral("postgres"));
            admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_settings.name));
        } catch (const DbError&) {
        }
    }
    const ServerSettings& settings() const { return m_settings; }

private:
    ServerSettings m_settings;
};

struct Column {
    QString name;
    ColumnKind kind;
    // True for the column that table_info marks as first in the primary key. The code below takes
    // it to be the table's first column and lets SQLite number it.
    bool counter;
};

// Works on a SQLite file only, as it relies on table_info: field 1 is the name, 2 the declared
// type, 5 the position in the primary key. The main prefix reads the file's own table even where
// the connection has a temporary one of the same name.
QVector<Column> columnsOf(Database& file, const QString& table)
{
    QVector<QVector<QVariant>> rows;
    file.query(QStringLiteral("pragma main.table_info([%1])").arg(table), {}, nullptr, &rows);
    QVector<Column> cols;
    for (const auto& r : rows) cols << Column{r.at(1).toString(), columnKindOf(r.at(2).toString()), r.at(5).toInt() == 1};
    return cols;
}

// A shop file with three rows in every table, the fixed rows besides: texts with quotes,
// newlines, tabs, backslashes and characters outside the BMP, empty texts and nulls, doubles that
// print long, whole numbers past 2^53; row keys out of insertion order; a gap in every counter and
// a counter whose highest number was deleted.
QString makeShopFile(const QString& dir, const QString& badWholeNumberIn = {})
{
    const QString path = dir + QStringLiteral("/shop.zmd");
    Database f;
    f.open(path, test::kKey, true);
    createSchema(f, QStringLiteral("9627"));
    const QStringList texts{QStringLiteral("O'Brien \"引号\" ;--"), QStringLiteral("两行\n第二行\t制表\\反斜杠\r回车"),
                            QStringLiteral("𠀀𝄞😀 非基本平面")};
    // 0.1 + 0.2 is stored as 0.30000000000000004, so a copy that writes fewer than 17 significant
    // digits changes the value and shows up in the comparison.
    const QVector<double> doubles{0.1 + 0.2, 1234567.891, 9999999999.99, -2.5, 1e-7 / 3};
    // The last number is 2^62 + 1. Passed through a double it would come back as
    // 4611686018427387904, one less.
    const QVector<qint64> wholes{0, -5, 4611686018427387905LL};
    const int rowKeys[] = {107, 103, 112};  // past the fixed rows, not in insertion order
    Transaction tx(f);
    for (const QString& table : shopTables()) {
        const QVector<Column> cols = columnsOf(f, table);
        // Tables with a counter get their row keys from SQLite; the others get the explicit keys
        // above. Read back by rowid, those come as 103, 107, 112, so a copy that renumbered rows
        // in insertion order would be noticed.
        bool counter = false;
        for (const Column& c : cols) counter = counter || c.counter;
        for (int i = 0; i < 3; ++i) {
            QStringList names, marks;
            Params values;
            if (!counter) {
                names << QStringLiteral("rowid");
                marks << QStringLiteral(":rk");
                values << qMakePair(QStringLiteral("rk"), QVariant(rowKeys[i]));
            }
            for (int c = 0; c < cols.size(); ++c) {
                const Column& col = cols.at(c);
                if (col.counter) continue;
                QVariant v;
                // Only the third row holds nulls and empty texts: odd columns are null, even text
                // columns are empty, and other even columns fall through to the switch. An integer
                // in column 2 gets wholes[(2 + 2) % 3], which is -5. QString("") is empty but not
                // null, so the two cases stay distinct.
                if (i == 2 && c % 2 == 1) v = QVariant();                       // nulls
                else if (i == 2 && col.kind == ColumnKind::Text) v = QString(""); // an empty text
                else switch (col.kind) {
                    case ColumnKind::Integer: v = wholes.at((i + c) % wholes.size()); break;
                    case ColumnKind::YesNo: v = (i + c) % 2; break;
                    case ColumnKind::Number:
                    case ColumnKind::Money: v = doubles.at((i + c) % doubles.size()); break;
                    // The row picks the month and the column the day: row 0, column 3 gives
                    // 2026-01-13 00:00:00. The days stay within 10 to 19, so every date is valid.
                    case ColumnKind::Date: v = QStringLiteral("2026-0%1-1%2 00:00:00").arg(i + 1).arg(c % 10); break;
                    // Row 1, column 3 gives 2026-12-21 13:05:01. The hour runs from 10 to 19.
                    case ColumnKind::DateTime: v = QStringLiteral("2026-12-2%1 1%2:05:0%3").arg(i).arg(c % 10).arg(i); break;
                    // The column number at the end keeps columns three apart, which share a base
                    // text, from holding equal values; swapped columns would otherwise go
                    // unnoticed.
                    default: v = texts.at((i + c) % texts.size()) + QString::number(c);
                    }
                // Comes after the choice above, so it replaces nulls as well. SQLite stores a text
                // it cannot convert in an integer column as it is, so the file takes the word and
                // the trouble starts only at the server.
                if (table == badWholeNumberIn && col.kind == ColumnKind::Integer) v = QStringLiteral("二");
                // Parameters are numbered rather than named after the columns, since a column name
                // may hold characters such as a slash that a parameter name cannot.
                const QString p = QStringLiteral("p%1").arg(c);
                names << QStringLiteral("[%1]").arg(col.name);
                marks << QLatin1Char(':') + p;
                values << qMakePair(p, v);
            }
            f.exec(QStringLiteral("insert into main.[%1] (%2) values (%3)").arg(table, names.join(','), marks.join(',')), values);
        }
        if (counter) {
            // A gap in the middle, and the highest number deleted: the counter must not give it again.
            const QString key = cols.first().name;
            // With keys 1, 2 and 3 this removes 2, and the next statement removes 3. Row 1 stays
            // while the file's counter remains at 3. In the reverse order, 3 and then 1 would go,
            // leaving no gap between the remaining row and the counter.
            f.exec(QStringLiteral("delete from main.[%1] where [%2] = (select max([%2]) - 1 from main.[%1])").arg(table, key));
            f.exec(QStringLiteral("delete from main.[%1] where [%2] = (select max([%2]) from main.[%1])").arg(table, key));
        }
    }
    tx.commit();
    return path;
}

// Makes values from the file and the server comparable as text. All integer types and booleans
// share one form, so a difference in the driver's type does not count, but the number 5 (n:5) and
// the text 5 (t:5) differ, as do null and an empty text. Seventeen digits tell any two doubles
// apart.
QString shown(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return QStringLiteral("∅");
    switch (v.typeId()) {
    case QMetaType::Double: return QStringLiteral("n:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return QStringLiteral("n:") + QString::number(v.toLongLong());
    default: return QStringLiteral("t:") + v.toString();
    }
}

// Every row of a table in row-key order, every value with its kind (number or text).
QStringList dump(Database& db, const QString& table, const QVector<Column>& cols)
{
    // The caller passes the original file's columns for all three databases, so a missing column
    // makes the query fail and a swapped one shows as a difference. The row key comes first and is
    // compared too.
    QStringList names{QStringLiteral("rowid")};
    for (const Column& c : cols) names << QStringLiteral("[%1]").arg(c.name);
    QVector<QVector<QVariant>> rows;
    db.query(QStringLiteral("select %1 from [%2] order by rowid").arg(names.join(','), table), {}, nullptr, &rows);
    QStringList out;
    for (const auto& r : rows) {
        QStringList vals;
        for (const QVariant& v : r) vals << shown(v);
        out << vals.join(QStringLiteral(" | "));
    }
    return out;
}

// SQLite keeps the highest number ever given here, and deleting rows does not lower it.
qint64 fileCounter(Database& f, const QString& table)
{
    return f.scalar(QStringLiteral("select seq from main.sqlite_sequence where name=:t"), {{QStringLiteral("t"), table}}).toLongLong();
}

} // namespace

TEST(ServerCopy, FileToServerAndBackKeepsEveryRowValueAndOrder)
{
    QV_NEEDS_SERVER();
    QTemporaryDir dir;
    const QString file = makeShopFile(dir.path());
    EmptyServerDb target;

    const CopyOutcome up = copyFileToServer(file, test::kKey, target.settings());
    ASSERT_TRUE(up.done) << up.message.toStdString();
    EXPECT_TRUE(up.message.startsWith(QStringLiteral("已把数据文件复制到服务器。"))) << up.message.toStdString();
    ASSERT_EQ(up.counts.size(), shopTables().size());
    // These are the counts the copy itself reports; the row-by-row comparison further down does
    // not depend on them.
    for (const TableCount& c : up.counts) EXPECT_EQ(c.source, c.target) << c.table.toStdString();

    const QString back = dir.path() + QStringLiteral("/back.zmd");
    const CopyOutcome down = copyServerToFile(target.settings(), back, test::kKey);
    ASSERT_TRUE(down.done) << down.message.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(back).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(QFile::exists(back + QStringLiteral(".part")));

    Database original, server, copy;
    original.open(file, test::kKey, false, true);
    server.openServer(target.settings());
    copy.open(back, test::kKey);
    checkOurDatabase(copy);
    for (const QString& table : shopTables()) {
        const QVector<Column> cols = columnsOf(original, table);
        const QStringList rows = dump(original, table, cols);
        // Without this, two empty dumps would count as equal. Even a counter table keeps one of
        // its three added rows.
        EXPECT_GE(rows.size(), 1) << table.toStdString();
        EXPECT_EQ(dump(server, table, cols), rows) << table.toStdString();
        EXPECT_EQ(dump(copy, table, cols), rows) << table.toStdString();
        // The dumps cannot show this: the highest number was deleted, so it appears in no row.
        if (cols.first().counter) EXPECT_EQ(fileCounter(copy, table), fileCounter(original, table)) << table.toStdString();
    }

    // On the server a new row follows the file's: a counter past the highest number the file gave,
    // a row key past the highest one (the new member comes last in the list's order).
    server.exec(QStringLiteral("insert into [员工信息] ([员工姓名]) values ('新员工')"));
    // If the file had given numbers up to 3 and only row 1 were left, the new row must get 4. A
    // server counter set from the rows alone would give 2.
    EXPECT_EQ(server.scalar(QStringLiteral("select [编号] from [员工信息] where [员工姓名]='新员工'")).toLongLong(),
              fileCounter(original, QStringLiteral("员工信息")) + 1);
    server.exec(QStringLiteral("insert into [会员信息] ([会员卡号]) values ('新卡')"));
    // If the new row's key fell below the copied ones, this query would return an old member
    // instead.
    EXPECT_EQ(server.scalar(QStringLiteral("select [会员卡号] from [会员信息] order by rowid desc limit 1")).toString(), "新卡");
}

TEST(ServerCopy, NonEmptyTargetIsRefusedAndLeftAsItWas)
{
    QV_NEEDS_SERVER();
    QTemporaryDir dir;
    const QString file = makeShopFile(dir.path());
    EmptyServerDb target;
    {
        ServerLink link(target.settings());
        // One row in a table that is not the program's own is enough for a refusal.
        link.exec(QStringLiteral("create table notes (t text); insert into notes values ('一行')"));
    }
    const CopyOutcome r = copyFileToServer(file, test::kKey, target.settings());
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, QStringLiteral("复制到服务器失败！\n数据文件：%1\n服务器：%2\n原因：服务器上的数据库不是空的（数据表“notes”有1行）。"
                                        "只能复制到没有任何数据的数据库：请新建一个空的数据库，或先清空这个数据库\n服务器上的数据库没有改变。")
                             .arg(QDir::toNativeSeparators(file), target.settings().describe()));
    ServerLink link(target.settings());
    EXPECT_EQ(link.value(QStringLiteral("select count(*) from notes")), "1");
    // to_regclass gives null for a name that does not exist, so "t" means the refused copy created
    // no shop table.
    EXPECT_EQ(link.value(QStringLiteral("select to_regclass('\"会员信息\"') is null")), "t");

    // A database the program has already made holds its fixed rows: refused too.
    ServerSettings made = test::testServer();
    made.name = test::createServerDatabase();
    const CopyOutcome again = copyFileToServer(file, test::kKey, made);
    // No destructor drops this database, so it goes as soon as the outcome is held.
    test::dropServerDatabase(made.name);
    EXPECT_FALSE(again.done);
    EXPECT_TRUE(again.message.contains(QStringLiteral("服务器上的数据库不是空的（数据表“"))) << again.message.toStdString();
}

TEST(ServerCopy, ATillConnectedToTheTargetRefusesTheCopy)
{
    QV_NEEDS_SERVER();
    QTemporaryDir dir;
    const QString file = makeShopFile(dir.path());
    EmptyServerDb target;
    {
        // It runs no statement: an open connection alone must cause the refusal. The end of the
        // block closes it.
        ServerLink till(target.settings());  // another program on the empty database
        const CopyOutcome r = copyFileToServer(file, test::kKey, target.settings());
        EXPECT_FALSE(r.done);
        EXPECT_TRUE(r.message.contains(QStringLiteral("其他收银台（或另一个本程序）正在使用服务器上的这个数据库"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("服务器上的数据库没有改变。"))) << r.message.toStdString();
    }
    {
        // Also in a block of its own, because this connection would itself count as another till
        // in the copy that follows.
        ServerLink link(target.settings());
        EXPECT_EQ(link.value(QStringLiteral("select to_regclass('\"会员信息\"') is null")), "t");
    }
    // Once it has gone, the copy goes ahead.
    const CopyOutcome after = copyFileToServer(file, test::kKey, target.settings());
    EXPECT_TRUE(after.done) << after.message.toStdString();
}

TEST(ServerCopy, FailureMidwayLeavesTheTargetEmptyAndACopyCanFollow)
{
    QV_NEEDS_SERVER();
    QTemporaryDir bad, good;
    // A word where the server wants a whole number, in a table copied after most others.
    const QString badFile = makeShopFile(bad.path(), QStringLiteral("员工提成"));
    EmptyServerDb target;

    const CopyOutcome r = copyFileToServer(badFile, test::kKey, target.settings());
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("复制到服务器失败！"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("员工提成"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.endsWith(QStringLiteral("服务器上的数据库没有改变。"))) << r.message.toStdString();
    {
        ServerLink link(target.settings());
        EXPECT_TRUE(tablesWithRows(link).isEmpty());
        // Stricter than the line above, which tables without rows would pass: the table
        // definitions must be gone as well.
        EXPECT_EQ(link.value(QStringLiteral("select count(*) from information_schema.tables where table_schema = 'public'")), "0");
    }
    const CopyOutcome ok = copyFileToServer(makeShopFile(good.path()), test::kKey, target.settings());
    EXPECT_TRUE(ok.done) << ok.message.toStdString();
}

TEST(ServerCopy, CopyToFileRefusesAnExistingFileAndAServerThatIsNotOurs)
{
    QV_NEEDS_SERVER();
    QTemporaryDir dir;
    // Holds no shop tables, so every case below would fail at the server. The first two still
    // report the file name or folder, which shows that the path is checked first.
    EmptyServerDb source;
    const QString existing = dir.path() + QStringLiteral("/有了.zmd");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const struct {
        QString file;
        QString reason;
    } cases[] = {
        {existing, QStringLiteral("这个文件已经存在，复制只写入新文件：请换一个文件名")},
        {dir.path() + QStringLiteral("/没有/新.zmd"), QStringLiteral("文件夹不存在")},
        {dir.path() + QStringLiteral("/新.zmd"), QStringLiteral("服务器上的数据库不是本系统的数据库（缺少数据表“会员信息”或“操作人员”）")},
    };
    for (const auto& c : cases) {
        const CopyOutcome r = copyServerToFile(source.settings(), c.file, test::kKey);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.message, QStringLiteral("复制到数据文件失败！\n服务器：%1\n数据文件：%2\n原因：%3")
                                 .arg(source.settings().describe(), QDir::toNativeSeparators(c.file), c.reason));
    }
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");
    // The third case has a usable path and is refused only because of the server, and even then no
    // new file may be left.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/新.zmd")));
}

// The program's own commands, run as a shop would run them: the server named in quorvia.conf
// beside the program, the file's key from standard input or from the settings.
TEST(ServerCopy, CommandsCopyBothWaysAndRefuseAsTheFunctionsDo)
{
    QV_NEEDS_SERVER();
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvia");
    if (!QFile::exists(built)) GTEST_SKIP() << "the program is not built";
    QTemporaryDir dir;
    const QString exe = dir.path() + QStringLiteral("/quorvia");
    ASSERT_TRUE(QFile::copy(built, exe));
    QFile::setPermissions(exe, QFile::permissions(built));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
    const QString shop = makeShopFile(dir.path());
    // The commands are given no path for the shop file, so it has to lie where the program looks
    // for it.
    ASSERT_TRUE(QFile::rename(shop, dir.path() + QStringLiteral("/data/member.zmd")));
    EmptyServerDb target;
    {
        // The block matters: QSettings writes its values out when destroyed, and the program must
        // find them on its first start.
        QSettings conf(dir.path() + QStringLiteral("/quorvia.conf"), QSettings::IniFormat);
        const ServerSettings& s = target.settings();
        conf.setValue(QStringLiteral("database/backend"), QStringLiteral("postgresql"));
        conf.setValue(QStringLiteral("database/host"), s.host);
        conf.setValue(QStringLiteral("database/port"), s.port);
        conf.setValue(QStringLiteral("database/name"), s.name);
        conf.setValue(QStringLiteral("database/user"), s.user);
        conf.setValue(QStringLiteral("database/password"), s.password);
        conf.setValue(QStringLiteral("database/sslmode"), s.sslmode);
        // Deliberately not the key of the shop file: the first run must fail with it, and the copy
        // back must be keyed with it.
        conf.setValue(QStringLiteral("database/file_password"), QStringLiteral("另一个密码"));
    }
    QFile::setPermissions(dir.path() + QStringLiteral("/quorvia.conf"), QFile::ReadOwner | QFile::WriteOwner);
    struct Outcome {
        int code = -1;
        QString out, err;
    };
    const auto run = [&](const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(exe, args);
        p.write(input);
        // Closing the channel gives the program an end of input, so a command that reads its key
        // cannot wait for more.
        p.closeWriteChannel();
        p.waitForFinished(120000);
        // A crash becomes -1, apart from the codes expected below: 0 for success, 1 for a refused
        // or failed copy, 2 for a wrong command line.
        return Outcome{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
    };

    // The key of the settings does not open the file; the one typed in does.
    Outcome r = run({QStringLiteral("copy-to-server")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("复制到服务器失败！"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("数据文件无法打开"))) << r.err.toStdString();
    r = run({QStringLiteral("copy-to-server"), QStringLiteral("--key-stdin")}, test::kKey.toUtf8() + '\n');
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("已把数据文件复制到服务器。"))) << r.out.toStdString();
    // Progress goes to the error output, apart from the result on standard output.
    EXPECT_TRUE(r.err.contains(QStringLiteral("会员信息  "))) << r.err.toStdString();  // its progress
    // Again: the database is no longer empty.
    r = run({QStringLiteral("copy-to-server"), QStringLiteral("--key-stdin")}, test::kKey.toUtf8() + '\n');
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("原因：服务器上的数据库不是空的（数据表“"))) << r.err.toStdString();

    // Back into a new file, keyed with the settings' key.
    const QString back = dir.path() + QStringLiteral("/back.zmd");
    r = run({QStringLiteral("copy-to-file"), back});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("已把服务器上的数据复制到新的数据文件。"))) << r.out.toStdString();
    {
        Database copy;
        // Opening with the settings' key shows that the new file took that key and not the one the
        // shop file had.
        copy.open(back, QStringLiteral("另一个密码"), false, true);
        checkOurDatabase(copy);
    }
    r = run({QStringLiteral("copy-to-file"), back});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("这个文件已经存在"))) << r.err.toStdString();
    EXPECT_EQ(run({QStringLiteral("copy-to-file")}).code, 2);
    // The server database is full by now, so a copy actually tried would end with 1; the 2 shows
    // that the option itself is turned down.
    EXPECT_EQ(run({QStringLiteral("copy-to-server"), QStringLiteral("--key=x")}).code, 2);
}
