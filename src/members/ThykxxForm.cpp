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
    qv::ui::addReadOnlyFields(g, this, {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7}, captions, 1, true);
    g->setColumnMinimumWidth(1, 240);
    BitBtn1 = new QPushButton(QStringLiteral("退出返回"), this);
    BitBtn1->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    g->addLayout(buttons, int(captions.size()), 0, 1, 2);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    finishSetup(false);
}

void ThykxxForm::showFor(const QString& card)
{
    std::optional<qv::CardMember> m;
    try {
        m = qv::readCardMember(mainDb(), card);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (!m) return;
    Edit1->setText(m->card);
    Edit2->setText(m->name);
    Edit3->setText(m->mode);
    Edit4->setText(m->level);
    Edit5->setText(QString::number(m->points) + QStringLiteral("分"));
    Edit6->setText(qv::shortNumber(m->consumed) + QStringLiteral("元"));
    Edit7->setText(m->remark);
    BitBtn1->setFocus();
    showModal();
}
