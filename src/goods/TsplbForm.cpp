#include "goods/TsplbForm.h"

#include "data/OstrelDM.h"
#include "goods/goods_records.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TsplbForm* splbForm = nullptr;

TsplbForm::TsplbForm(QWidget* parent) : QvDialog(QStringLiteral("商品类别设置"), parent)
{
    setObjectName(QStringLiteral("splbForm"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit1->setMinimumWidth(200);
    auto* buttons = okCancelRow(BitBtn1, BitBtn2);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("类别编号："), this), 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(qv::ui::captionFor(Edit2, QStringLiteral("类别名称："), this), 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addLayout(buttons, 2, 0, 1, 2);
    qv::ui::registerInputMethodField(Edit2);
    connect(BitBtn1, &QPushButton::clicked, this, &TsplbForm::BitBtn1Click);
    finishSetup(true);
}

void TsplbForm::prepareAdd()
{
    Edit1->clear();
    Edit2->clear();
    m_adding = true;
    m_id = 0;
    Edit1->setFocus();
}

void TsplbForm::prepareModify(int id, const QString& code, const QString& name)
{
    Edit1->setText(code);
    Edit2->setText(name);
    m_adding = false;
    m_id = id;
    Edit1->setFocus();
}

void TsplbForm::BitBtn1Click()
{
    try {
        const qv::goods::Outcome r = qv::goods::saveCategory(mainDb(), m_adding, m_id, Edit1->text(), Edit2->text());
        if (!r.ok()) {
            qv::ui::showError(r.message);
            Edit2->setFocus();
            return;
        }
        OstrelDMForm->ADODS_splb.requery();
        if (m_adding) OstrelDMForm->ADODS_splb.last();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    Q_EMIT saved();
    accept();
}
