#include "members/ThykzzForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/ThymmForm.h"
#include "members/card_services.h"
#include "members/card_services_ui.h"
#include "members/member_block_ui.h"
#include "members/pick_list_ui.h"
#include "widgets/refusal_ui.h"
#include "widgets/edits.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ThykzzForm* hykzzForm = nullptr;

namespace {
// 会员卡号, 会员姓名, 卡内余额 and 累计消费 of one card.
QGroupBox* cardGroup(const QString& title, const QList<QLineEdit**>& edits, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    const QStringList captions{QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), QStringLiteral("卡内余额："),
                               QStringLiteral("累计消费：")};
    qv::ui::addReadOnlyFields(new QGridLayout(box), box, edits, captions, 2, true);
    return box;
}
} // namespace

ThykzzForm::ThykzzForm(QWidget* parent) : QvDialog(QStringLiteral("会员卡转帐"), parent)
{
    setObjectName(QStringLiteral("hykzzForm"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(cardGroup(QStringLiteral("会员卡信息"), {&Edit1, &Edit2, &Edit3, &Edit4}, this));

    auto* search = new QHBoxLayout;
    Edit5 = new QLineEdit(this);
    BitBtn3 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn3->setAutoDefault(false);
    search->addWidget(qv::ui::captionFor(Edit5, QStringLiteral("转入会员卡号："), this));
    search->addWidget(Edit5, 1);
    search->addWidget(BitBtn3);
    col->addLayout(search);

    auto* amount = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("全部金额"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("指定金额"), this);
    Edit6 = new AmountEdit(this);
    amount->addWidget(RadioButton1);
    amount->addWidget(RadioButton2);
    amount->addWidget(qv::ui::captionFor(Edit6, QStringLiteral("转入金额："), this));
    amount->addWidget(Edit6, 1);
    col->addLayout(amount);

    col->addWidget(cardGroup(QStringLiteral("转入卡信息"), {&Edit7, &Edit8, &Edit9, &Edit10}, this));

    col->addLayout(okCancelRow(BitBtn1, BitBtn2));
    setMinimumWidth(560);

    MemberList = new PickList(QStringLiteral("转入会员"), QString(), this);
    MemberList->setDataSet(&OstrelDMForm->ADODS_zrhy);

    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) { Edit6->setEnabled(!on); });
    connect(BitBtn3, &QPushButton::clicked, this, &ThykzzForm::BitBtn3Click);
    connect(MemberList, &PickList::picked, this, &ThykzzForm::MemberListPicked);
    connect(MemberList, &PickList::cancelled, this, &ThykzzForm::MemberListCancelled);
    connect(BitBtn1, &QPushButton::clicked, this, &ThykzzForm::BitBtn1Click);
    finishSetup(false);
}

void ThykzzForm::openFor(const QString& card)
{
    const auto member = qv::ui::startService(qv::startTransfer, card);
    if (!member) return;
    m_source = member->card;
    m_sourceBalance = member->balance;
    m_target.clear();
    qv::ui::showCardMember(*member, {.card = Edit1, .name = Edit2, .balance = Edit3, .consumed = Edit4});
    Edit5->clear();
    RadioButton1->setChecked(true);
    Edit6->setEnabled(false);
    Edit6->setText(QStringLiteral("0"));
    for (QLineEdit* e : {Edit7, Edit8, Edit9, Edit10}) e->clear();
    MemberList->hide();
    Edit5->setFocus();
    showModal();
}

void ThykzzForm::BitBtn3Click()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_zrhy;
    if (!qv::ui::reopenUnfiltered(ds)) return;
    const QString text = qv::trimmed(Edit5->text());
    if (!text.isEmpty()) ds.setFilter(qv::RowFilter::contains(QStringLiteral("会员卡号"), text));
    MemberList->showOverParent();
}

void ThykzzForm::MemberListPicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_zrhy;
    if (!ds.isOpen() || ds.isEmpty()) return;
    const QString card = ds.text(QStringLiteral("会员卡号"));
    std::optional<qv::CardMember> m;
    try {
        m = qv::readCardMember(mainDb(), card);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (m) {
        m_target = m->card;
        qv::ui::showCardMember(*m, {.card = Edit7, .name = Edit8, .balance = Edit9, .consumed = Edit10});
    }
    MemberListCancelled();
    Edit5->clear();
    Edit5->setFocus();
}

void ThykzzForm::MemberListCancelled()
{
    MemberList->hide();
    OstrelDMForm->ADODS_zrhy.clearFilter();
    OstrelDMForm->ADODS_zrhy.close();
}

void ThykzzForm::BitBtn1Click()
{
    qv::TransferEntry e;
    e.source = m_source;
    e.sourceBalance = m_sourceBalance;
    e.wholeBalance = RadioButton1->isChecked();
    e.amount = Edit6->text();
    e.target = m_target;
    if (const qv::Check c = qv::checkTransfer(e)) {
        qv::ui::showRefusal(*c, {{qv::transferField::amount, Edit6}, {qv::transferField::search, BitBtn3}});
        return;
    }
    if (!hymmForm->verify(m_source, Edit2->text())) {
        qv::ui::showNotice(QStringLiteral("会员密码不正确，无法正常转帐！"));
        return;
    }
    try {
        if (!qv::transfer(mainDb(), e)) return;
        if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
    } catch (const qv::DbError& err) {
        qv::ui::showError(err.text());
        return;
    }
    qv::ui::showNotice(QStringLiteral("会员转帐成功！"));
    accept();
}

void ThykzzForm::done(int r)
{
    MemberListCancelled();
    QvDialog::done(r);
}
