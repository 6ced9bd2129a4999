/*
 * Shows one card's details in a read-only modal window. showFor reads the member afresh on each
 * call, fills the boxes and waits until the window is closed, giving nothing back to the caller.
 */
#include "members/ThykxxForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/card_services.h"
#include "members/member_block_ui.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ThykxxForm* hykxxForm = nullptr;

ThykxxForm::ThykxxForm(QWidget* parent) : QvDialog(QStringLiteral("会员卡信息"), parent)
{
    setObjectName(QStringLiteral("hykxxForm"));
    auto* g = new QGridLayout(this);
    const QStringList captions{QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), QStringLiteral("优惠方式："),
                               QStringLiteral("会员等级："), QStringLiteral("会员积分："), QStringLiteral("累计消费："),
                               QStringLiteral("备    注：")};
    // Seven field addresses pair with seven captions by position.
    qv::ui::addReadOnlyFields(g, this, {&cardEdit, &nameEdit, &modeEdit, &levelEdit, &pointsEdit, &consumedEdit, &remarkEdit}, captions, 1, true);
    g->setColumnMinimumWidth(1, 240);
    closeButton = new QPushButton(QStringLiteral("退出返回"), this);
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    // Seven captions give row 7, so the button row moves down by itself when a caption is added.
    g->addLayout(buttons, int(captions.size()), 0, 1, 2);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    finishSetup(false);
}

void ThykxxForm::showFor(const QString& card)
{
    // Declared outside the try, so that only the reading is guarded and the window runs after it.
    std::optional<qv::CardMember> m;
    try {
        m = qv::readCardMember(mainDb(), card);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (!m) return;
    cardEdit->setText(m->card);
    nameEdit->setText(m->name);
    modeEdit->setText(m->mode);
    levelEdit->setText(m->level);
    // The units are part of the shown text: 120 points read "120分".
    pointsEdit->setText(QString::number(m->points) + QStringLiteral("分"));
    consumedEdit->setText(qv::shortNumber(m->consumed) + QStringLiteral("元"));
    remarkEdit->setText(m->remark);
    closeButton->setFocus();
    showModal();
}
