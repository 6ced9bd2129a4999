// The daily reminders on the generated database: the whole generation as a login runs it, next to
// plain SQL that reads the same rows (the event reminders it tests, the members at or below the
// balance amount, today's due dates) straight through the SQLCipher C API.
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "reminders/daily_reminders.h"
#include "reminders/reminder_settings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

void BM_DailyReminders_Generate(benchmark::State& state)
{
    qv::Database& db = OstrelDMForm->mainADOC;
    qv::DailyReminders r;
    for (auto _ : state) r = qv::generateDailyReminders(db, qv::today());
    state.counters["event_rows"] = r.eventRows;
    state.counters["balance_rows"] = r.balanceRows;
    state.counters["due_dates"] = r.dueDates;
}

// Steps through every row, reading every column; returns the rows.
qint64 readAll(sqlite3* db, const char* sql, const QByteArray& param = {}, double amount = 0, bool numeric = false)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
    if (numeric) sqlite3_bind_double(st, 1, amount);
    else if (!param.isEmpty()) sqlite3_bind_text(st, 1, param.constData(), int(param.size()), SQLITE_STATIC);
    const int n = sqlite3_column_count(st);
    qint64 rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < n; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    }
    sqlite3_finalize(st);
    return rows;
}

void BM_DailyReminders_PlainSql(benchmark::State& state)
{
    qv::Database& ours = OstrelDMForm->mainADOC;
    const qv::ReminderSettings s = qv::loadReminderSettings(ours);
    sqlite3* db = nullptr;
    sqlite3_open_v2(ours.path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key = ours.key().toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    const QByteArray today = qv::today().toString(QStringLiteral("yyyy-MM-dd")).toUtf8() + " 00:00:00";
    for (auto _ : state) {
        readAll(db, "select [提醒项目].* from [提醒项目]");
        readAll(db, "select [编号],[提醒方式],[提醒格式] from [事件提醒] order by [编号]");
        readAll(db, "select [会员卡号],[会员姓名] from [会员信息] where [卡内余额]<=?", {}, s.balanceAmount, true);
        readAll(db, "select count(*) from [到期提醒],[会员信息] where [到期提醒].[会员卡号]=[会员信息].[会员卡号] and [到期提醒].[到期时间]=?", today);
    }
    sqlite3_close(db);
}

BENCHMARK(BM_DailyReminders_Generate)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyReminders_PlainSql)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace
