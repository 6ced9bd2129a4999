/*
 * Packs each message into a MessageRecord and passes it to show(), the single way out. There an
 * installed sink answers in place of the user; otherwise a modal box is built from the record. The
 * result is true for the accepting button, and the plain notices drop it.
 */
#include "widgets/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace qv::ui {

namespace {
MessageSink g_sink;

bool show(const MessageRecord& m)
{
    if (g_sink) return g_sink(m);
    // The active window becomes the parent, so the box stands in front of it.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(m.title);
    box.setText(m.text);
    switch (m.icon) {
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Notice:
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Success: box.setIcon(QMessageBox::Information); break;
    }
    // Tested before the icon, since askChoice sends a warning icon and is known only by its two
    // captions.
    if (m.answers.size() == 2) {
        QPushButton* first = box.addButton(m.answers[0], QMessageBox::AcceptRole);
        QPushButton* second = box.addButton(m.answers[1], QMessageBox::RejectRole);
        box.setDefaultButton(first);
        // Enter gives the first answer; Esc or closing the box gives the second, and so false.
        box.setEscapeButton(second);
        box.exec();
        // With custom buttons the value of exec() does not name the button, so the clicked one is
        // compared.
        return box.clickedButton() == first;
    }
    if (m.icon == MessageIcon::Question) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Only the caption changes; the button keeps its role and its result code, which the
        // return below tests.
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setDefaultButton(QMessageBox::Ok);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    return box.exec() == QMessageBox::Ok;
}
}

void showError(const QString& text, const QString& title) { show({text, title, MessageIcon::Error}); }
void showNotice(const QString& text, const QString& title) { show({text, title, MessageIcon::Notice}); }
void showSuccess(const QString& text, const QString& title) { show({text, title, MessageIcon::Success}); }
void showWarning(const QString& text, const QString& title) { show({text, title, MessageIcon::Warning}); }
bool askOkCancel(const QString& text, const QString& title) { return show({text, title, MessageIcon::Question}); }
bool askChoice(const QString& text, const QString& first, const QString& second, const QString& title)
{
    return show({text, title, MessageIcon::Warning, {first, second}});
}
bool confirmDelete() { return askOkCancel(QStringLiteral("您确定删除本记录吗？"), QStringLiteral("删除")); }
void setMessageSink(MessageSink sink) { g_sink = std::move(sink); }

} // namespace qv::ui
