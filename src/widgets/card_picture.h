#pragma once
// The member card drawn on the splash picture, and the program's icon made from it.
#include <QImage>
#include <QRect>

class QPainter;

namespace qv::ui {

// Draws the gold member card with its magnetic stripe into rect (aspect about 130 × 84).
void drawMemberCard(QPainter& p, const QRectF& rect);

// The program icon: the card on the splash's blue-green ground, size × size pixels.
QImage programIcon(int size);

} // namespace qv::ui
