#include "maintenance/TysgcForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>
#include <thread>

TysgcForm* ysgcForm = nullptr;

TysgcForm::TysgcForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ysgcForm"));
    setWindowTitle(QStringLiteral("压缩数据"));
    setStyleSheet(QStringLiteral("TysgcForm { background: rgb(240,248,255); border: 2px solid rgb(70,110,160); }"));
    captionLabel = new QLabel(QStringLiteral("压缩数据"), this);
    captionLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(40,70,120);"));
    textLabel = new QLabel(QStringLiteral("正在压缩，请稍候......"), this);
    busyBar = new QProgressBar(this);
    busyBar->setRange(0, 0);  // moves while the work runs
    busyBar->setTextVisible(false);
    busyBar->setFixedHeight(14);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(18, 12, 18, 16);
    l->addWidget(captionLabel);
    l->addWidget(textLabel);
    l->addWidget(busyBar);
    setFixedSize(300, 100);
}

void TysgcForm::begin(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    captionLabel->setText(caption);
    textLabel->setText(text);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TysgcForm::end() { hide(); }

void TysgcForm::runLongStep(const std::function<void()>& step)
{
    // The lists of the other windows read their rows from the connection as they paint; they
    // stay as they are on screen until the step is over, so that only the step uses the connection.
    QList<QPointer<QWidget>> held;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && w->updatesEnabled()) {
            w->setUpdatesEnabled(false);
            held << w;
        }
    }
    QEventLoop waiting;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Only painting and timers run meanwhile: the cashier cannot start anything else.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    for (const QPointer<QWidget>& w : held)
        if (w) w->setUpdatesEnabled(true);
    if (failure) std::rethrow_exception(failure);
}
