#pragma once
// Window tests: the whole program on a fresh database, offscreen, with messages recorded and
// modal dialogs run by scripts.
#include "support/test_db.h"
#include "widgets/messages.h"
#include "widgets/dialog_runner.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <gtest/gtest.h>

class QWidget;

namespace qv::test {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in through the login window (the super user with the initial password by default),
    // and waits for the day's reminders, which are read after the main window is up.
    void login(const QString& name = QStringLiteral("超级用户"), const QString& password = QStringLiteral("9627"));

    // Messages shown so far; questions are answered with the next scripted answer (OK by default).
    QList<ui::MessageRecord> messages;
    QList<bool> answers;
    // Dialog scripts by window object name; a dialog without a script is rejected.
    QHash<QString, std::function<int(QDialog*)>> scripts;
    QStringList dialogsShown;

    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }
    std::unique_ptr<TestDataModule> data;
};

// Watches every progress window that shows: above which window, whether modal, its caption;
// presses its 取消 as soon as it is up when cancel is set.
struct ProgressWatch : QObject {
    bool cancel = false;
    QList<QWidget*> shownOver;
    QList<bool> shownModal;
    QStringList captions;
    ProgressWatch();
    ~ProgressWatch() override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Types text (Chinese included) into the focused or given widget through an input-method commit.
void typeText(QWidget* w, const QString& text);

} // namespace qv::test
