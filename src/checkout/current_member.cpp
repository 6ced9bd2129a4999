/*
 * Keeps one set of member values and emits changed() after each write, whether load and clear
 * replace the whole set or a setter alters one field. The static text functions join a number to
 * its unit, and the member functions of the same name apply them to the values held.
 */
#include "checkout/current_member.h"

#include "data/values.h"

namespace qv {

QString CurrentMember::pointsText(int points) { return QString::number(points) + QStringLiteral("分"); }
QString CurrentMember::balanceText(double balance) { return shortNumber(balance) + QStringLiteral("元"); }
QString CurrentMember::remainingText(int remaining) { return QString::number(remaining) + QStringLiteral("次"); }

// With no card loaded the text is blank, so an absent member does not appear as 0分.
QString CurrentMember::pointsText() const { return isEmpty() ? QString() : pointsText(m_v.points); }
QString CurrentMember::balanceText() const { return isEmpty() ? QString() : balanceText(m_v.balance); }
QString CurrentMember::remainingText() const { return isEmpty() ? QString() : remainingText(m_v.remaining); }

void CurrentMember::load(const Values& v)
{
    m_v = v;
    Q_EMIT changed();
}

void CurrentMember::clear()
{
    m_v = Values();
    Q_EMIT changed();
}

void CurrentMember::setPoints(int points)
{
    m_v.points = points;
    Q_EMIT changed();
}

void CurrentMember::setBalance(double balance)
{
    m_v.balance = balance;
    Q_EMIT changed();
}

void CurrentMember::setRemaining(int remaining)
{
    m_v.remaining = remaining;
    Q_EMIT changed();
}

void CurrentMember::setLevel(const QString& level)
{
    m_v.level = level;
    Q_EMIT changed();
}

CurrentMember& currentMember()
{
    static CurrentMember member;
    return member;
}

} // namespace qv
