#pragma once
// The read-only member block of the card-service windows: captions with read-only boxes, and the
// member's columns shown in them.
#include <QList>
#include <QStringList>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace qv { struct CardMember; }

namespace qv::ui {

// Creates a read-only box into each of `boxes` with the caption of the same place, on `parent`,
// laid into `grid` with `columns` caption/box pairs to a row. `focusable` false keeps the boxes
// out of the focus chain.
void addReadOnlyFields(QGridLayout* grid, QWidget* parent, const QList<QLineEdit**>& boxes, const QStringList& captions,
                       int columns, bool focusable);

// The boxes a window shows a member in; a box the window does not have stays null.
struct CardMemberBoxes {
    QLineEdit* card = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* mode = nullptr;
    QLineEdit* level = nullptr;
    QLineEdit* balance = nullptr;   // "0.00元"
    QLineEdit* consumed = nullptr;  // 累计消费, "0.00元"
};
void showCardMember(const qv::CardMember& m, const CardMemberBoxes& boxes);

} // namespace qv::ui
