/*
 * Builds rows of captioned read-only boxes and fills them from a card member. A window first has
 * its box pointers set by addReadOnlyFields, then passes those it has to showCardMember.
 */
#include "members/member_block_ui.h"

#include "data/values.h"
#include "members/card_services.h"
#include "widgets/dialog_base.h"

#include <QGridLayout>
#include <QLineEdit>

namespace qv::ui {

void addReadOnlyFields(QGridLayout* grid, QWidget* parent, const QList<QLineEdit**>& boxes, const QStringList& captions,
                       int columns, bool focusable)
{
    Q_ASSERT(boxes.size() == captions.size());
    for (int i = 0; i < boxes.size(); ++i) {
        auto* e = new QLineEdit(parent);
        e->setReadOnly(true);
        if (!focusable) e->setFocusPolicy(Qt::NoFocus);
        // Each pair takes two grid columns. With columns = 2, box 3 goes to row 1, its caption in
        // grid column 2 and itself in column 3.
        grid->addWidget(captionFor(e, captions[i], parent), i / columns, (i % columns) * 2);
        grid->addWidget(e, i / columns, (i % columns) * 2 + 1);
        *boxes[i] = e;
    }
}

void showCardMember(const qv::CardMember& m, const CardMemberBoxes& boxes)
{
    const auto show = [](QLineEdit* e, const QString& text) {
        // Windows may lack some boxes; null ones are skipped.
        if (e) e->setText(text);
    };
    show(boxes.card, m.card);
    show(boxes.name, m.name);
    show(boxes.mode, m.mode);
    show(boxes.level, m.level);
    show(boxes.balance, qv::money2(m.balance) + QStringLiteral("元"));
    show(boxes.consumed, qv::money2(m.consumed) + QStringLiteral("元"));
}

} // namespace qv::ui
