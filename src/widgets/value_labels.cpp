#include "widgets/value_labels.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace qv::ui {

namespace {

// The caption label whose buddy the value label is, or nothing for any other label.
QLabel* captionOf(QLabel* value)
{
    if (!value->window()) return nullptr;
    for (QLabel* l : value->window()->findChildren<QLabel*>())
        if (l != value && l->buddy() == value) return l;
    return nullptr;
}

// Every label goes through here: a value label (the buddy of a caption) is named by caption and
// value; any other label by its accessible name or, without one, its text, as Qt's own does. The
// caption is looked up when asked, so that the order in which a window sets text and buddies
// does not matter.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        auto* label = static_cast<QLabel*>(widget());
        const QString shown = label->text();
        if (t == QAccessible::Value) return shown;
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        if (QLabel* caption = captionOf(label)) return QString(caption->text()).remove(QLatin1Char('&')) + shown;
        return label->accessibleName().isEmpty() ? QString(shown).remove(QLatin1Char('&')) : label->accessibleName();
    }
};

QAccessibleInterface* labelFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QLabel")) return nullptr;
    auto* label = qobject_cast<QLabel*>(object);
    return label ? new LabelAccessible(label) : nullptr;
}

} // namespace

void installValueLabelAccessibility()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(labelFactory);
}

} // namespace qv::ui
