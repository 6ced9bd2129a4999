#include "members/TjcxfForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "members/pick_list_ui.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

TjcxfForm* jcxfForm = nullptr;

TjcxfForm::TjcxfForm(QWidget* parent) : QvDialog(QStringLiteral("计次续费"), parent)
{
    setObjectName(QStringLiteral("jcxfForm"));
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    Edit2 = new QLineEdit(this);
    Edit2->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("查询服务项目"));
    SpeedButton1->setAccessibleName(QStringLiteral("查询服务项目"));
    Edit3 = new QLineEdit(this);
    qv::ui::installKeyFilter(Edit3, qv::ui::KeyFilter::Whole);
    Edit4 = new AmountEdit(this);
    auto* buttons = okCancelRow(BitBtn1, BitBtn2);

    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("服务编号："), this), 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(SpeedButton1, 0, 2);
    g->addWidget(qv::ui::captionFor(Edit2, QStringLiteral("服务名称："), this), 1, 0);
    g->addWidget(Edit2, 1, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(Edit3, QStringLiteral("可用次数："), this), 2, 0);
    g->addWidget(Edit3, 2, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(Edit4, QStringLiteral("此次交费："), this), 3, 0);
    g->addWidget(Edit4, 3, 1, 1, 2);
    auto* note1 = new QLabel(QStringLiteral("此次交费金额是本计次项目的可用次数的服务金额。"), this);
    auto* note2 = new QLabel(QStringLiteral("与会员储值卡内金额无关。"), this);
    for (QLabel* l : {note1, note2}) l->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    g->addWidget(note1, 4, 0, 1, 3);
    g->addWidget(note2, 5, 0, 1, 3);
    g->addLayout(buttons, 6, 0, 1, 3);
    g->setColumnMinimumWidth(1, 260);

    ServiceList = new PickList(QStringLiteral("服务项目"), QString(), this);
    ServiceList->setDataSet(&OstrelDMForm->ADODS_jcsp);

    connect(SpeedButton1, &QToolButton::clicked, this, &TjcxfForm::SpeedButton1Click);
    connect(ServiceList, &PickList::picked, this, &TjcxfForm::ServiceListPicked);
    connect(ServiceList, &PickList::cancelled, ServiceList, &QWidget::hide);
    connect(BitBtn1, &QPushButton::clicked, this, &TjcxfForm::BitBtn1Click);
    finishSetup(true);
}

void TjcxfForm::openAdd()
{
    m_modify = false;
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    SpeedButton1->setVisible(true);
    ServiceList->hide();
    SpeedButton1->setFocus();
    showModal();
}

void TjcxfForm::openModify()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    if (!ds.isOpen() || ds.isEmpty()) return;
    m_modify = true;
    Edit1->setText(ds.text(QStringLiteral("服务编号")));
    Edit2->setText(ds.text(QStringLiteral("服务名称")));
    Edit3->setText(QString::number(ds.toInt(QStringLiteral("可用次数"))));
    Edit4->setText(qv::shortNumber(ds.toDouble(QStringLiteral("交费金额"))));
    SpeedButton1->setVisible(false);
    ServiceList->hide();
    Edit3->setFocus();
    showModal();
}

void TjcxfForm::SpeedButton1Click()
{
    try {
        OstrelDMForm->ADODS_jcsp.close();
        OstrelDMForm->ADODS_jcsp.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    ServiceList->showOverParent();
}

void TjcxfForm::ServiceListPicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jcsp;
    if (ds.isOpen() && !ds.isEmpty()) {
        Edit1->setText(ds.text(QStringLiteral("服务编号")));
        Edit2->setText(ds.text(QStringLiteral("服务名称")));
    }
    ServiceList->hide();
    Edit3->setFocus();
}

void TjcxfForm::BitBtn1Click()
{
    if (qv::trimmed(Edit1->text()).isEmpty()) {
        qv::ui::showError(QStringLiteral("服务项目不能为空！"));
        SpeedButton1->setFocus();
        return;
    }
    int uses = 0;
    if (!qv::trimmed(Edit3->text()).isEmpty()) {
        const auto v = qv::parseWhole(Edit3->text());
        if (!v) {
            qv::ui::showError(qv::mustBeWhole(QStringLiteral("可用次数")));
            Edit3->setFocus();
            return;
        }
        uses = *v;
    }
    double paid = 0;
    if (!qv::trimmed(Edit4->text()).isEmpty()) {
        const auto v = Edit4->amount();
        if (!v) {
            qv::ui::showError(qv::mustBeNumber(QStringLiteral("此次交费")));
            Edit4->setFocus();
            return;
        }
        paid = qv::roundCent(*v);
    }
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    try {
        if (!ds.isOpen()) ds.open();
        if (m_modify) {
            if (ds.isEmpty()) return;
            ds.editRow({{QStringLiteral("交费金额"), paid}, {QStringLiteral("可用次数"), uses}});
        } else {
            ds.appendRow({{QStringLiteral("服务编号"), qv::trimmed(Edit1->text())},
                          {QStringLiteral("服务名称"), qv::trimmed(Edit2->text())},
                          {QStringLiteral("交费金额"), paid},
                          {QStringLiteral("可用次数"), uses},
                          {QStringLiteral("交费日期"), qv::now()}});
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}

void TjcxfForm::done(int r)
{
    ServiceList->hide();
    OstrelDMForm->ADODS_jcsp.close();
    QvDialog::done(r);
}
