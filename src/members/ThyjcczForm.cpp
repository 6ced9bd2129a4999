#include "members/ThyjcczForm.h"

#include "data/OstrelDM.h"
#include "members/TjcxfForm.h"
#include "members/card_services.h"
#include "members/member_records.h"
#include "members/recharge.h"
#include "widgets/data_grid.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

ThyjcczForm* hyjcczForm = nullptr;

ThyjcczForm::ThyjcczForm(QWidget* parent) : QvDialog(QStringLiteral("会员计次充值"), parent)
{
    setObjectName(QStringLiteral("hyjcczForm"));
    auto* col = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    col->addWidget(PageControl1);

    auto* first = new QWidget(PageControl1);
    auto* fl = new QVBoxLayout(first);
    auto* labels = new QHBoxLayout;
    QLineEdit** shown[] = {&Edit1, &Edit2, &Edit3};
    const QStringList captions{QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), QStringLiteral("优惠方式：")};
    for (int i = 0; i < 3; ++i) {
        *shown[i] = new QLineEdit(first);
        (*shown[i])->setReadOnly(true);
        labels->addWidget(qv::ui::captionFor(*shown[i], captions[i], first));
        labels->addWidget(*shown[i], 1);
    }
    fl->addLayout(labels);
    fl->addWidget(new QLabel(QStringLiteral("该会员已经存在的计次项目"), first));
    DBGrid1 = new DataGrid(first);
    DBGrid1->setAccessibleName(QStringLiteral("该会员已经存在的计次项目"));
    DBGrid1->setDataSet(&OstrelDMForm->ADOQ_hyjcxx);
    DBGrid1->setTitlesCentred(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    fl->addWidget(DBGrid1, 1);
    BitBtn1 = new QPushButton(QStringLiteral("添加新的计次项目"), first);
    BitBtn1->setAutoDefault(false);
    auto* fb = new QHBoxLayout;
    fb->addStretch();
    fb->addWidget(BitBtn1);
    fl->addLayout(fb);
    PageControl1->addTab(first, QStringLiteral("该会员计次消费情况"));

    auto* second = new QWidget(PageControl1);
    auto* sl = new QVBoxLayout(second);
    auto* sb = new QHBoxLayout;
    QPushButton** buttons[] = {&BitBtn2, &BitBtn3, &BitBtn4, &BitBtn5};
    const QStringList bcaptions{QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("保存")};
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = new QPushButton(bcaptions[i], second);
        (*buttons[i])->setAutoDefault(false);
        sb->addWidget(*buttons[i]);
    }
    sb->addStretch();
    sl->addLayout(sb);
    DBGrid2 = new DataGrid(second);
    DBGrid2->setAccessibleName(QStringLiteral("添加新的计次项目"));
    DBGrid2->setDataSet(&OstrelDMForm->ADODS_tmpjccz);
    DBGrid2->setTitlesCentred(true);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    sl->addWidget(DBGrid2, 1);
    PageControl1->addTab(second, QStringLiteral("添加新的计次项目"));
    setMinimumSize(640, 400);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { PageControl1->setCurrentIndex(1); });
    connect(BitBtn2, &QPushButton::clicked, this, &ThyjcczForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &ThyjcczForm::BitBtn3Click);
    connect(DBGrid2, &DataGrid::rowDoubleClicked, this, &ThyjcczForm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &ThyjcczForm::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &ThyjcczForm::BitBtn5Click);
    finishSetup(false);
}

bool ThyjcczForm::openFor(const QString& card)
{
    try {
        const auto m = qv::readCardMember(mainDb(), card);
        if (!m) return false;
        m_card = m->card;
        Edit1->setText(m->card);
        Edit2->setText(m->name);
        Edit3->setText(m->mode);
        qv::DataSet& items = OstrelDMForm->ADOQ_hyjcxx;
        items.close();
        items.setParam(QStringLiteral("hykh"), m_card);
        items.open();
        OstrelDMForm->ADODS_tmpjccz.close();
        qv::clearWorkCountItems(mainDb());
        OstrelDMForm->ADODS_tmpjccz.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
    PageControl1->setCurrentIndex(0);
    return showModal() == QDialog::Accepted;
}

void ThyjcczForm::BitBtn2Click() { jcxfForm->openAdd(); }

void ThyjcczForm::BitBtn3Click()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    if (!ds.isOpen() || ds.isEmpty()) return;
    jcxfForm->openModify();
}

void ThyjcczForm::BitBtn4Click()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    qv::ui::deleteCurrentRow(ds);
}

void ThyjcczForm::BitBtn5Click()
{
    if (!qv::ui::askOkCancel(QStringLiteral("确定保存新添加的计次项目？"))) return;
    try {
        if (!qv::saveCountRecharge(mainDb(), m_card)) return;
        if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}

void ThyjcczForm::done(int r)
{
    OstrelDMForm->ADOQ_hyjcxx.close();
    OstrelDMForm->ADODS_tmpjccz.close();
    QvDialog::done(r);
}
