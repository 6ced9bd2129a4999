#pragma once
// The shop the concurrency run works on: members with stored value, points and count cards, goods
// with stock, services, gifts and employees. Shared by the parent (which seeds the file and checks
// it afterwards) and the workers (which pick from it).
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {
class Database;
}

namespace qv::conc {

inline const QString kKey = QStringLiteral("qe37nd52vakp");
inline const QString kSuperPassword = QStringLiteral("9627");

struct ShopMember {
    QString card, name, mode, level;
    double balance = 0;
    int points = 0;
    bool autoLevel = false;
};
const QVector<ShopMember>& members();

// A count card the seeding gives a member: its item and uses.
struct ShopCountCard {
    QString card, code;
    int uses = 0;
};
const QVector<ShopCountCard>& countCards();

struct ShopItem {
    QString code, name, category;
    double price = 0, stock = 0;
    int commissionMode = 0;  // 0 none, 1 percentage, 2 amount per unit
    double pool = 0;
};
const QVector<ShopItem>& items();
// Items sold on bills and returns: never the items of a count card, whose uses a deleted bill's
// lines would otherwise be given back to.
QStringList saleCodes();
// The items of count cards (a service and a goods item that takes its uses from the stock).
QStringList countCodes();
// Items that take stock receipts.
QStringList stockCodes();

struct ShopGift {
    QString code, name;
    int points = 0;
};
const QVector<ShopGift>& gifts();

QStringList employees();

// Adds the shop to an empty database made by the schema code.
void seedShop(Database& db);

} // namespace qv::conc
