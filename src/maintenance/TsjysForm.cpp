/*
 * Compacts the database file from a dialog that explains the step first. The start button hands
 * the work to the compaction routine, which passes its long part back to be run behind the shared
 * progress window. The outcome then decides whether lists are reopened, which message appears and
 * whether the dialog closes.
 */
#include "maintenance/TsjysForm.h"

#include "data/OstrelDM.h"
#include "maintenance/TysgcForm.h"
#include "maintenance/compaction.h"
#include "maintenance/maintenance_ui.h"
#include "widgets/messages.h"

#include <QPushButton>

TsjysForm* sjysForm = nullptr;

TsjysForm::TsjysForm(QWidget* parent)
    : NoteDialog(QStringLiteral("数据压缩"),
                 QStringLiteral("说明：\n"
                     "随着数据的不断录入，数据库文件会越来越大，查询也会越来越慢。"
                     "数据压缩会去掉数据库文件中的空闲空间，使文件变小、查询变快。\n\n"
                     "注意：使用本功能前，请先关闭除主窗口以外的所有窗口。"),
                 QStringLiteral("开始压缩"), parent)
{
    setObjectName(QStringLiteral("sjysForm"));
    connect(startButton, &QPushButton::clicked, this, &TsjysForm::startClicked);
}

void TsjysForm::startClicked()
{
    ysgcForm->begin(QStringLiteral("压缩数据"), QStringLiteral("正在压缩，请稍候......"));
    // The long copy runs while the progress window paints; the connection is closed meanwhile.
    const qv::MaintenanceOutcome r =
        qv::compactDatabase(*OstrelDMForm, [](const std::function<void()>& step) { ysgcForm->runLongStep(step); });
    ysgcForm->end();
    // The flag is looked at before success is, because an action that failed may also have closed
    // the connection, and the lists need it back either way.
    if (r.listsClosed) qv::ui::reopenMainWindowLists();
    if (!r.done) {
        qv::ui::showWarning(r.message);
        return;
    }
    qv::ui::showSuccess(r.message);
    accept();
}
