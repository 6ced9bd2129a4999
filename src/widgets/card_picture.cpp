/*
 * Paints the member card from shapes proportional to the given rectangle, and builds the program
 * icon by painting the same card over a gradient.
 */
#include "widgets/card_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv::ui {

void drawMemberCard(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A card 260 wide gets corners of radius 20.
    const qreal radius = r.width() * 10.0 / 130.0;
    p.setBrush(QColor(255, 215, 80));
    p.drawRoundedRect(r, radius, radius);
    // The stripe sits 18/84 down the card and is 14/84 high.
    p.setBrush(QColor(120, 80, 10));
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 18.0 / 84.0, r.width(), r.height() * 14.0 / 84.0));
    p.restore();
}

QImage programIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and nothing is painted outside the rounded corners.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, QColor(20, 90, 160));
    g.setColorAt(1, QColor(90, 190, 120));
    QPainterPath ground;
    ground.addRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    p.fillPath(ground, g);
    // At size 100 the card is 80 wide and about 51.7 high, centred.
    const qreal w = size * 0.8, h = w * 84.0 / 130.0;
    drawMemberCard(p, QRectF((size - w) / 2, (size - h) / 2, w, h));
    return img;
}

} // namespace qv::ui
