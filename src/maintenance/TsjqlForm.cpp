/*
 * Empties the history tables from a dialog that first explains what goes and what stays. The start
 * button runs the deletion on a worker behind the shared progress window, then refreshes the main
 * program's views and reports success. An error skips the refresh and leaves the dialog open.
 */
#include "maintenance/TsjqlForm.h"

#include "data/OstrelDM.h"
#include "maintenance/TysgcForm.h"
#include "maintenance/clearing.h"
#include "maintenance/maintenance_ui.h"
#include "widgets/messages.h"

#include <QPushButton>

TsjqlForm* sjqlForm = nullptr;

TsjqlForm::TsjqlForm(QWidget* parent)
    : NoteDialog(QStringLiteral("数据清理"),
                 QStringLiteral("说明：\n"
                     "数据只能清理一次，清理后不能恢复，请慎用此功能！\n\n"
                     "本功能将清除：会员消费、会员兑换商品、会员充值、事件提醒、商品进退货单和员工提成记录。\n\n"
                     "会员、会员卡、商品、员工等基本资料将保留，如需删除请用户自行删除。"),
                 QStringLiteral("开始清理"), parent)
{
    setObjectName(QStringLiteral("sjqlForm"));
    connect(startButton, &QPushButton::clicked, this, &TsjqlForm::startClicked);
}

void TsjqlForm::startClicked()
{
    ysgcForm->begin(QStringLiteral("清理数据"), QStringLiteral("正在清理，请稍候......"));
    try {
        // A large history takes seconds to delete: the progress window keeps painting meanwhile,
        // while the lists that read from the connection wait unpainted.
        ysgcForm->runLongStep([] { qv::clearHistory(mainDb()); });
    } catch (const qv::DbError& e) {
        // The worker's exception arrives here through runLongStep. The progress window has to be
        // ended on this path as well, before the error message appears.
        ysgcForm->end();
        qv::ui::showError(e.text());
        return;
    }
    // The refresh runs while the progress window is still up, since reading again may take time
    // too.
    qv::ui::refreshAfterClearing();
    ysgcForm->end();
    qv::ui::showSuccess(QStringLiteral("数据清理完毕！"));
    accept();
}
