/*
 * Shows a progress window without a cancel button and runs one blocking step on a worker behind
 * it; callers use begin, runLongStep and end in that order.
 */
#include "maintenance/TysgcForm.h"

#include <QLabel>

TysgcForm* ysgcForm = nullptr;

TysgcForm::TysgcForm(QWidget* parent) : ProgressWindow(parent)
{
    setObjectName(QStringLiteral("ysgcForm"));
    setWindowTitle(QStringLiteral("压缩数据"));
    captionLabel->setText(QStringLiteral("压缩数据"));
    textLabel->setText(QStringLiteral("正在压缩，请稍候......"));
}

void TysgcForm::begin(const QString& caption, const QString& text)
{
    // Neither compaction nor clearing can stop half-way: no 取消.
    ProgressWindow::begin(caption, text, false, 0);
}

void TysgcForm::runLongStep(const std::function<void()>& step)
{
    // The step reports no progress of its own, so the Progress argument is ignored.
    runOnWorker([&step](qv::ui::Progress&) { step(); });
}
