/*
 * Puts the whole program on a fresh database for one test and replaces its message boxes and modal
 * dialogs with recorders and scripts. Both go in before the windows are created; on the way down
 * the windows go first, while the recorders and the database still exist. ProgressWatch sees
 * progress windows through a filter on the application.
 */
#include "support/ui_support.h"

#include "app/TLoginForm.h"
#include "app/TmainForm.h"
#include "app/session.h"
#include "app/window_registry.h"
#include "reminders/TmrtxForm.h"
#include "widgets/progress_window.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace qv::test {

void UiFixture::SetUp()
{
    data = std::make_unique<TestDataModule>();
    ui::setMessageSink([this](const ui::MessageRecord& m) {
        messages.append(m);
        // QV_TEST_ECHO_MESSAGES=1 prints each message as it is shown, to read a failure.
        static const bool echo = qEnvironmentVariableIsSet("QV_TEST_ECHO_MESSAGES");
        if (echo) fprintf(stderr, "[message] %s\n", qPrintable(m.text));
        // With no answers left the reply is true: answers {false} refuses the first message and
        // accepts the second.
        return answers.isEmpty() ? true : answers.takeFirst();
    });
    ui::setDialogScript([this](QDialog* d) {
        dialogsShown << d->objectName();
        auto it = scripts.find(d->objectName());
        if (it == scripts.end()) return int(QDialog::Rejected);
        // Shown as exec() would show it, so that closing and focus behave as for the cashier.
        d->setResult(QDialog::Rejected);
        d->show();
        // The script takes the place of the dialog's event loop, and its return value becomes the
        // dialog's result.
        const int r = it.value()(d);
        d->hide();
        return r;
    });
    ui::createAllWindows();
    mainForm->openPendingLists();  // as once the password has been typed: every page's lists open
}

void UiFixture::TearDown()
{
    ui::destroyAllWindows();
    ui::setMessageSink({});
    ui::setDialogScript({});
    data.reset();
    setCurrentOperator(QString());
}

void UiFixture::login(const QString& name, const QString& password)
{
    LoginForm->operatorCombo->setCurrentText(name);
    LoginForm->passwordEdit->setText(password);
    LoginForm->loginButton->click();
    mrtxForm->finishNow();
}

ProgressWatch::ProgressWatch() { qApp->installEventFilter(this); }

ProgressWatch::~ProgressWatch() { qApp->removeEventFilter(this); }

bool ProgressWatch::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Show)
        if (auto* p = qobject_cast<ProgressWindow*>(o)) {
            shownOver << p->parentWidget();
            shownModal << p->isModal();
            captions << p->captionLabel->text();
            // The click is queued, because the window is still inside its Show event here.
            if (cancel) QTimer::singleShot(0, p->cancelButton, &QPushButton::click);
        }
    return false;
}

void typeText(QWidget* w, const QString& text)
{
    // A commit carries the whole string at once, so characters without a key arrive too.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

} // namespace qv::test
