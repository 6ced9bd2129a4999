#pragma once
// Every message box of the program goes through these, title "提示信息" unless a caller names another.
// Tests install a recorder that keeps what was shown and answers confirmations.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace qv::ui {

enum class MessageIcon { Error, Notice, Warning, Question, Success };

struct MessageRecord {
    QString text;
    QString title;
    MessageIcon icon;
    QStringList answers = {};  // askChoice: the captions of its two buttons, the first one true
};

// Refused input and failed checks: error icon.
void showError(const QString& text, const QString& title = QStringLiteral("提示信息"));
// Notices: exclamation icon.
void showNotice(const QString& text, const QString& title = QStringLiteral("提示信息"));
// A finished action (saved, backed up, exported): information icon.
void showSuccess(const QString& text, const QString& title = QStringLiteral("提示信息"));
// Same exclamation icon; kept as its own name where a Part speaks of a warning.
void showWarning(const QString& text, const QString& title = QStringLiteral("提示信息"));
// Question icon, OK and Cancel; true only for OK.
bool askOkCancel(const QString& text, const QString& title = QStringLiteral("提示信息"));

// Warning icon and two buttons captioned first and second (first is the default, Esc is second);
// true only for first.
bool askChoice(const QString& text, const QString& first, const QString& second,
               const QString& title = QStringLiteral("提示信息"));

// Deleting a row from a maintenance list: "您确定删除本记录吗？" in a box titled "删除".
bool confirmDelete();

// The seam: a sink receives every message and returns the answer to a question.
using MessageSink = std::function<bool(const MessageRecord&)>;
void setMessageSink(MessageSink sink);  // empty: real message boxes

} // namespace qv::ui
