#pragma once
// The current member: the member shown on the cashier front. The cashier front loads and clears
// it; bill entry, count consumption, returns, hang bills and redemption read it and write the
// refreshed points, balance and remaining uses back, and the front's panel follows it.
#include <QObject>
#include <QString>

namespace qv {

class CurrentMember : public QObject {
    Q_OBJECT
public:
    struct Values {
        QString card;
        QString name;
        QString mode;   // 优惠方式
        QString level;  // 会员卡等级
        int points = 0;
        double balance = 0;
        int remaining = 0;  // 剩余次数
        QString state;      // 当前状态
        QString phone;
        QString address;
        QString other;
    };

    // No card number: no member is current.
    bool isEmpty() const { return m_v.card.isEmpty(); }
    const Values& values() const { return m_v; }
    const QString& card() const { return m_v.card; }
    const QString& name() const { return m_v.name; }
    const QString& mode() const { return m_v.mode; }
    const QString& level() const { return m_v.level; }
    int points() const { return m_v.points; }
    double balance() const { return m_v.balance; }
    int remaining() const { return m_v.remaining; }

    // The panel's display forms: "120分", "133.45元", "8次".
    QString pointsText() const;
    QString balanceText() const;
    QString remainingText() const;
    static QString pointsText(int points);
    static QString balanceText(double balance);
    static QString remainingText(int remaining);

    void load(const Values& v);
    void clear();
    // Written back by the Parts that change the member's row.
    void setPoints(int points);
    void setBalance(double balance);
    void setRemaining(int remaining);
    void setLevel(const QString& level);

Q_SIGNALS:
    void changed();

private:
    Values m_v;
};

// The one current member of the program.
CurrentMember& currentMember();

} // namespace qv
