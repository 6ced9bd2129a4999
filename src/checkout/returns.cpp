/*
 * Books goods brought back as a bill with negative figures. startReturn empties the work table and
 * gives the window its presets; bookReturn later turns the lines entered since then into stored
 * rows and changes the member's totals. It shares its opening checks with the settlement of a
 * sale, and a refusal leaves before anything is booked.
 */
#include "checkout/returns.h"

#include "app/session.h"
#include "checkout/bill_lines.h"
#include "checkout/bill_numbers.h"
#include "checkout/bill_rows.h"
#include "checkout/settlement.h"
#include "data/clock.h"
#include "data/db.h"
#include "data/values.h"
#include "points/points_rules.h"

namespace qv::bill {

namespace {
inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }
}

ReturnStart startReturn(Database& db, const QString& level)
{
    Transaction tx(db);
    ReturnStart r;
    r.billNo = nextBillNumber(db, today());
    r.rates = levelRates(db, level);
    r.pointsBase = points::loadPointsSettings(db).base;
    db.exec(s("delete from [临时消费商品]"));
    tx.commit();
    return r;
}

ReturnBooking bookReturn(Database& db, const NewReturn& r)
{
    Transaction tx(db);
    BillOpening o;
    if (const Check c = openBill(db, r.card, r.amount, s("此次退货金额"), r.pointsBase, o)) return {std::nullopt, c};
    const double A = o.amount, B = o.balance;

    BookedReturn done;
    done.amount = A;
    done.billNo = nextBillNumber(db, today());
    done.cashBack = modeCashBack(db, r.modeName, B, A);
    const QString when = dbDateTime(now());
    const QString op = currentOperator();

    const StoredLine head{done.billNo, r.card, r.name, r.modeName, r.level, when, {}, {}, 0, 0, 0, 1, 0, 0, op, 0, {}};
    QVector<points::SpecialLine> special;
    // The -1 marks the lines as coming back; a sale passes 1 here.
    for (const WorkLine& l : workLines(db)) special.append({bookWorkLine(db, head, l, o.points, -1), l.quantity});
    // Worked out on the positive amount as for a sale, then negated where the bill and the member
    // are written.
    done.points = points::billPoints(o.settings, r.card, A, B, o.base, special);

    insertBillRow(db, {done.billNo, r.card, r.name, r.level, when, -A, -done.points, op, trimmed(r.note), s("现金"), s("已结帐"), 0, -A, 0, 0});

    // The card is credited, 累计消费 and the points go down.
    const MemberTotals after = changeMemberTotals(db, r.card, A - done.cashBack, -A, -done.points);
    done.balance = after.balance;
    done.memberPoints = after.points;
    tx.commit();
    return {done, std::nullopt};
}

} // namespace qv::bill
