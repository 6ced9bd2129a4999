#pragma once
// The checks of the file after a concurrency run: the stored journals against what each till was
// told had happened, and the members', count cards' and goods' stored values against the journals.
#include "work_log.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv {
class Database;
}

namespace qv::conc {

struct MemberState {
    double balance = 0;   // 卡内余额
    double consumed = 0;  // 累计消费
    int points = 0;       // 会员积分
    int remaining = 0;    // 剩余次数
};

// The values the journals move, read from the file.
struct Snapshot {
    QHash<QString, MemberState> members;             // by card
    QHash<QPair<QString, QString>, int> countUses;  // 可用次数 by card and item
    QHash<QString, double> stock;                    // 数量 of goods items (not services) by code
    QHash<QString, QHash<QString, int>> redemptions; // journal rows by card: "code×units=points" → count
    QHash<QString, int> redeemed;                    // 兑换分数 of the journal by card
};
Snapshot readSnapshot(Database& db);

// The database's own check of its storage: the file's integrity_check; nothing on a server.
QStringList storageProblems(Database& db);

// Every fault found, as a sentence naming the bill, member or item; empty when the file holds.
QStringList checkShop(Database& db, const Snapshot& initial, const QVector<WorkerLog>& logs);

} // namespace qv::conc
