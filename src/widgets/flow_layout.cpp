/*
 * Arranges items from left to right and starts a new line when the next one does not fit. doLayout
 * does the work for both passes: heightForWidth runs it as a measurement, and setGeometry runs it
 * again to place the items, so both agree on where lines break. The layout owns the items in
 * m_items and deletes them at the end.
 */
#include "widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QWidget>
#include <QtGlobal>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing) : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    // Without a parent the layout is meant to sit inside another one, so it adds no margins of its
    // own.
    if (!parent) setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addSpacing(int size) { addItem(new QSpacerItem(size, 0, QSizePolicy::Fixed, QSizePolicy::Minimum)); }

void FlowLayout::addStretch() { addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)); }

void FlowLayout::addGroup(QLayout* group)
{
    group->setContentsMargins(0, 0, 0, 0);
    // Storing the item is not enough: this call makes the group a child layout, so its widgets get
    // the right parent.
    addChildLayout(group);
    addItem(group);
}

void FlowLayout::addCaptioned(QWidget* caption, QWidget* field)
{
    // The box layout counts as a single item, so a line can never break between caption and field.
    auto* pair = new QHBoxLayout;
    pair->setSpacing(hSpace());
    pair->addWidget(caption);
    pair->addWidget(field);
    addGroup(pair);
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int FlowLayout::count() const { return int(m_items.size()); }

// value() gives null for an index out of range, which is how Qt's loops over a layout find the
// end.
QLayoutItem* FlowLayout::itemAt(int index) const { return m_items.value(index); }

// The caller owns the returned item. Null for an index out of range ends the destructor's loop.
QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: every other item goes onto a line of its own.
    QSize size;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0, height = 0;
    bool first = true;
    for (QLayoutItem* item : m_items) {
        // Hidden widgets report themselves empty and take no room. Spacers also report empty,
        // hence the second test that keeps them.
        if (item->isEmpty() && !item->spacerItem()) continue;
        const QSize s = item->sizeHint();
        width += s.width() + (first ? 0 : hSpace());
        height = qMax(height, s.height());
        first = false;
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

int FlowLayout::hSpace() const
{
    // A negative spacing, the constructor's default, means the style of the parent widget decides;
    // 6 serves when there is no parent widget.
    if (m_hSpace >= 0) return m_hSpace;
    if (const QWidget* w = parentWidget()) return w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, w);
    return 6;
}

int FlowLayout::vSpace() const
{
    if (m_vSpace >= 0) return m_vSpace;
    if (const QWidget* w = parentWidget()) return w->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, w);
    return 6;
}

namespace {
// The expanding policy is what separates an addStretch() spacer from the fixed gap of
// addSpacing().
bool isStretch(QLayoutItem* item)
{
    return item->spacerItem() && (item->spacerItem()->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
}
} // namespace

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x(), y = area.y(), lineHeight = 0;
    // Items are collected per line because the room left over and the line height are known only
    // once the line is complete.
    QList<QPair<QLayoutItem*, QRect>> line;
    // Items of one line are centred on the line's height, as a box layout centres them; what is
    // left of the line goes to its stretch, which pushes the items after it to the right.
    const auto placeLine = [&] {
        if (!testOnly && !line.isEmpty()) {
            // Both right edges are inclusive, so the difference is the exact free width: 299 - 199
            // leaves 100 pixels.
            const int left = area.right() - line.last().second.right();
            int shift = 0;
            for (const auto& [item, r] : line) {
                // The first stretch takes all the free width; a further one on the same line sets
                // the same shift again and adds nothing.
                if (isStretch(item)) shift = qMax(0, left);
                item->setGeometry(QRect(r.x() + shift, r.y() + (lineHeight - r.height()) / 2, r.width(), r.height()));
            }
        }
        line.clear();
    };
    for (QLayoutItem* item : m_items) {
        const bool gap = item->spacerItem() && !isStretch(item);
        if (item->isEmpty() && !item->spacerItem()) continue;
        // The preferred size, cut to the line width but not below the minimum: a hint of 400 in an
        // area of 300 gives 300, or 350 if that is the minimum.
        const QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX)).expandedTo(item->minimumSize());
        const bool lineStart = line.isEmpty();
        if (gap && lineStart) continue;  // a gap never starts a line
        // right() is the last pixel inside, hence the + 1: in an area of 300 from 0, an item of 80
        // at x 220 ends exactly at 300 and still fits.
        if (!lineStart && x + s.width() > area.right() + 1) {
            if (gap) continue;  // nor ends one
            // A stretch that ended the line goes on with the items it pushes to the right.
            QLayoutItem* carried = isStretch(line.last().first) ? line.takeLast().first : nullptr;
            // Runs before lineHeight is reset, because centring reads it.
            placeLine();
            x = area.x();
            y += lineHeight + vSpace();
            lineHeight = 0;
            // The carried stretch has no width and x does not advance, so the next item starts at
            // the line's left edge before it is shifted.
            if (carried) line.append({carried, QRect(QPoint(x, y), QSize(0, 0))});
        }
        line.append({item, QRect(QPoint(x, y), s)});
        x += s.width() + hSpace();
        if (!item->spacerItem()) lineHeight = qMax(lineHeight, s.height());
    }
    placeLine();
    // y already includes the top margin. With margins of 9, two lines of 24 and a spacing of 6 the
    // result is 39 + 24 - 0 + 9 = 72.
    return y + lineHeight - rect.y() + m.bottom();
}
