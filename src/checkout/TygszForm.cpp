#include "checkout/TygszForm.h"

#include "checkout/commissions.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TygszForm* ygszForm = nullptr;

TygszForm::TygszForm(QWidget* parent) : QvDialog(QStringLiteral("员工设置"), parent)
{
    setObjectName(QStringLiteral("ygszForm"));
    auto* g = new QGridLayout(this);
    const QStringList captions{QStringLiteral("员工姓名："), QStringLiteral("所任职务："), QStringLiteral("联系电话："),
                               QStringLiteral("联系地址："), QStringLiteral("备注：")};
    QLineEdit** edits[] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5};
    for (int i = 0; i < 5; ++i) {
        *edits[i] = new QLineEdit(this);
        (*edits[i])->setMinimumWidth(240);
        g->addWidget(qv::ui::captionFor(*edits[i], captions[i], this), i, 0);
        g->addWidget(*edits[i], i, 1);
    }
    g->addLayout(okCancelRow(BitBtn1, BitBtn2), 5, 0, 1, 2);
    for (QLineEdit* e : {Edit1, Edit2, Edit4, Edit5}) qv::ui::registerInputMethodField(e);
    connect(BitBtn1, &QPushButton::clicked, this, &TygszForm::BitBtn1Click);
    finishSetup(true);
}

void TygszForm::prepareAdd()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5}) e->clear();
    Edit1->setReadOnly(false);
    m_adding = true;
    m_id = 0;
    Edit1->setFocus();
}

void TygszForm::prepareModify()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_ygxx;
    Edit1->setText(ds.text(QStringLiteral("员工姓名")));
    Edit2->setText(ds.text(QStringLiteral("职务")));
    Edit3->setText(ds.text(QStringLiteral("联系电话")));
    Edit4->setText(ds.text(QStringLiteral("联系地址")));
    Edit5->setText(ds.text(QStringLiteral("备注")));
    Edit1->setReadOnly(true);
    m_adding = false;
    m_id = ds.toInt(QStringLiteral("编号"));
    Edit2->setFocus();
}

void TygszForm::BitBtn1Click()
{
    try {
        const qv::commissions::Outcome r = qv::commissions::saveEmployee(
            mainDb(), m_adding, m_id, {Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text()});
        if (!r.ok()) {
            qv::ui::showError(r.message);
            Edit1->setFocus();
            return;
        }
        OstrelDMForm->ADODS_ygxx.requery();
        if (m_adding) OstrelDMForm->ADODS_ygxx.last();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
