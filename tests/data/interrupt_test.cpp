#include "data/db.h"
#include "support/test_db.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace qv;

// A long statement on a worker thread is stopped from another thread; its transaction rolls back
// and the connection goes on working.
TEST(Interrupt, StopsTheRunningStatementAndItsTransactionRollsBack)
{
    test::TestDb t;
    Database& db = t.db();
    std::atomic<bool> started{false};
    std::atomic<bool> over{false};
    QString failure;
    bool finished = false;
    std::thread worker([&] {
        try {
            Transaction tx(db);
            db.exec("update [会员信息] set [会员积分]=777");
            started = true;
            db.scalar("with recursive c(x) as (select 1 union all select x+1 from c where x<2000000000) select count(*) from c");
            finished = true;
            tx.commit();
        } catch (const DbError& e) {
            failure = e.text();
        }
        over = true;
    });
    while (!started) std::this_thread::yield();
    QElapsedTimer waited;
    waited.start();
    // Asked again until it lands: a request between two statements reaches none of them.
    while (!over && waited.elapsed() < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!over) db.interrupt();
    }
    worker.join();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(failure.contains(test::onServer() ? "canceling statement due to user request" : "interrupt")) << failure.toStdString();
    EXPECT_EQ(db.scalar("select count(*) from [会员信息] where [会员积分]=777").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from [会员信息]").toInt(), 1);
    EXPECT_FALSE(db.inTransaction());
}
