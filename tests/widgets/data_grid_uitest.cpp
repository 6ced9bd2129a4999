// A grid over a big list read a chunk at a time: Ctrl+End goes to the list's last row.
#include "widgets/data_grid.h"

#include "data/dataset.h"
#include "support/test_db.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace qv;

TEST(DataGrid, CtrlEndGoesToTheLastRowOfAListReadAChunkAtATime)
{
    test::TestDb t;
    {
        Transaction tx(t.db());
        // The bill numbers run from 202403011 to 202403011000 with amounts 0 to 999. All share the
        // first eight digits, so the query's order falls to length and then value: 202403011000
        // comes first and 202403011 last, at row 999.
        for (int i = 0; i < 1000; ++i)
            t.db().exec("insert into [会员消费] ([消费编号],[会员卡号],[消费金额]) values(:b,'0000',:m)",
                        {{"b", QStringLiteral("20240301%1").arg(i + 1)}, {"m", i}});
        tx.commit();
    }
    DataSet bills(t.db(), "bills",
                  "select [消费编号],[消费金额] from [会员消费] where [会员卡号]=:hykh "
                  "order by substr([消费编号],1,8) DESC,length([消费编号]) DESC,[消费编号] DESC");
    bills.setParam("hykh", "0000");
    bills.setWindowed(true);
    bills.open();
    // Keys must still be outstanding at this point, or the jump would prove nothing about a list
    // read in chunks. Afterwards none may be left.
    ASSERT_TRUE(bills.keysPending());
    DataGrid grid(QStringLiteral("消费"), &bills, {}, nullptr);
    grid.resize(400, 300);
    grid.show();
    QApplication::processEvents();
    grid.setFocus();
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &ctrlEnd);
    QApplication::processEvents();
    EXPECT_FALSE(bills.keysPending());
    EXPECT_EQ(grid.currentIndex().row(), 999);
    EXPECT_EQ(grid.model()->index(999, 0).data().toString(), "202403011");  // the oldest bill
}
