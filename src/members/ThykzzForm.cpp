#include "members/ThykzzForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/ThymmForm.h"
#include "members/card_services.h"
#include "members/pick_list_ui.h"
#include "widgets/refusal_ui.h"
#include "widgets/edits.h"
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
QString yuan2(double v) { return qv::money2(v) + QStringLiteral("元"); }

QGroupBox* cardGroup(const QString& title, QLineEdit* edits[4], QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* g = new QGridLayout(box);
    const QStringList captions{QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), QStringLiteral("卡内余额："),
                               QStringLiteral("累计消费：")};
    for (int i = 0; i < 4; ++i) {
        edits[i] = new QLineEdit(box);
        edits[i]->setReadOnly(true);
        g->addWidget(qv::ui::captionFor(edits[i], captions[i], box), i / 2, (i % 2) * 2);
        g->addWidget(edits[i], i / 2, (i % 2) * 2 + 1);
    }
    return box;
}
} // namespace

ThykzzForm::ThykzzForm(QWidget* parent) : QvDialog(QStringLiteral("会员卡转帐"), parent)
{
    setObjectName(QStringLiteral("hykzzForm"));
    auto* col = new QVBoxLayout(this);
    QLineEdit* src[4];
    col->addWidget(cardGroup(QStringLiteral("会员卡信息"), src, this));
    Edit1 = src[0];
    Edit2 = src[1];
    Edit3 = src[2];
    Edit4 = src[3];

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

    QLineEdit* dst[4];
    col->addWidget(cardGroup(QStringLiteral("转入卡信息"), dst, this));
    Edit7 = dst[0];
    Edit8 = dst[1];
    Edit9 = dst[2];
    Edit10 = dst[3];

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    col->addLayout(buttons);
    setMinimumWidth(560);

    MemberList = new PickList(QStringLiteral("转入会员"), QString(), this);
    MemberList->setDataSet(&OstrelDMForm->ADODS_zrhy);

    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) { Edit6->setEnabled(!on); });
    connect(BitBtn3, &QPushButton::clicked, this, &ThykzzForm::BitBtn3Click);
    connect(MemberList, &PickList::picked, this, &ThykzzForm::MemberListPicked);
    connect(MemberList, &PickList::cancelled, this, &ThykzzForm::MemberListCancelled);
    connect(BitBtn1, &QPushButton::clicked, this, &ThykzzForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    finishSetup(false);
}

void ThykzzForm::openFor(const QString& card)
{
    qv::ServiceStart st;
    try {
        st = qv::startTransfer(mainDb(), card);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (st.refusal) {
        qv::ui::showRefusal(*st.refusal);
        return;
    }
    if (!st.member) return;
    m_source = st.member->card;
    m_sourceBalance = st.member->balance;
    m_target.clear();
    Edit1->setText(st.member->card);
    Edit2->setText(st.member->name);
    Edit3->setText(yuan2(st.member->balance));
    Edit4->setText(yuan2(st.member->consumed));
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
    try {
        ds.close();
        ds.clearFilter();
        ds.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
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
        Edit7->setText(m->card);
        Edit8->setText(m->name);
        Edit9->setText(yuan2(m->balance));
        Edit10->setText(yuan2(m->consumed));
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
