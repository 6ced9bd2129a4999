/*
 * Paints a rounded button by hand instead of leaving it to the style. Enter and leave events flip
 * one hover flag and ask for a repaint; the colour methods and the painting read that flag.
 */
#include "widgets/shape_button.h"

#include <QPainter>
#include <QPainterPath>

ShapeButton::ShapeButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setMinimumSize(120, 44);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(caption);
    QFont f = font();
    f.setPointSize(f.pointSize() + 2);
    f.setBold(true);
    setFont(f);
}

QColor ShapeButton::faceColour() const { return m_hot ? QColor(255, 0, 0) : QColor(160, 200, 10); }
QColor ShapeButton::captionColour() const { return m_hot ? QColor(0, 255, 0) : QColor(255, 0, 0); }

void ShapeButton::enterEvent(QEnterEvent* e) { m_hot = true; update(); QPushButton::enterEvent(e); }
void ShapeButton::leaveEvent(QEvent* e) { m_hot = false; update(); QPushButton::leaveEvent(e); }

void ShapeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the 1.5 pixel outline and for the shadow, shifted by 1.5: at 120
    // by 44 the shape is 115 by 39, and its ends have a radius of 19.5.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -3, -3);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    // Shadow, then face, then highlight: the system's colours at rest, the hover shades under the mouse.
    const QColor shade = m_hot ? QColor(128, 0, 0) : palette().color(QPalette::Shadow);
    const QColor light = m_hot ? QColor(255, 160, 160) : palette().color(QPalette::Light);
    p.fillPath(path.translated(1.5, 1.5), shade);
    p.fillPath(path, isDown() ? faceColour().darker(120) : faceColour());
    p.setPen(QPen(light, 1.5));
    p.drawPath(path);
    p.setPen(captionColour());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}
