#include "points/TdhspForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "points/redemption_catalogue.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TdhspForm* dhspForm = nullptr;

TdhspForm::TdhspForm(QWidget* parent) : QvDialog(QStringLiteral("兑换商品设置"), parent)
{
    setObjectName(QStringLiteral("dhspForm"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    Edit2->setMinimumWidth(200);
    qv::ui::installKeyFilter(Edit3, qv::ui::KeyFilter::Whole);
    qv::ui::installKeyFilter(Edit4, qv::ui::KeyFilter::Whole);
    auto* g = new QGridLayout(this);
    const QStringList captions{QStringLiteral("商品编号："), QStringLiteral("商品名称："), QStringLiteral("库存数量："), QStringLiteral("兑换积分：")};
    QLineEdit* edits[] = {Edit1, Edit2, Edit3, Edit4};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(qv::ui::captionFor(edits[i], captions[i], this), i, 0);
        g->addWidget(edits[i], i, 1);
    }
    g->addLayout(okCancelRow(BitBtn1, BitBtn2), 4, 0, 1, 2);
    qv::ui::registerInputMethodField(Edit2);
    connect(BitBtn1, &QPushButton::clicked, this, &TdhspForm::BitBtn1Click);
    finishSetup(true);
}

void TdhspForm::prepareAdd()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->clear();
    m_adding = true;
    m_id = 0;
    Edit1->setFocus();
}

void TdhspForm::prepareModify()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_dhsp;
    Edit1->setText(ds.text(QStringLiteral("商品编号")));
    Edit2->setText(ds.text(QStringLiteral("商品名称")));
    Edit3->setText(QString::number(ds.toInt(QStringLiteral("库存数量"))));
    Edit4->setText(QString::number(ds.toInt(QStringLiteral("兑换积分"))));
    m_adding = false;
    m_id = ds.toInt(QStringLiteral("编号"));
    Edit1->setFocus();
}

void TdhspForm::BitBtn1Click()
{
    try {
        const qv::points::Outcome r = qv::points::saveRedemptionGoods(mainDb(), m_adding, m_id, Edit1->text(), Edit2->text(),
                                                                      Edit3->text(), Edit4->text());
        // After the name check an empty stock or points box shows the 0 it was read as.
        if (r.ok() || r.field != QLatin1String("name")) {
            for (QLineEdit* e : {Edit3, Edit4})
                if (qv::trimmed(e->text()).isEmpty()) e->setText(QStringLiteral("0"));
        }
        if (!r.ok()) {
            qv::ui::showError(r.message);
            (r.field == QLatin1String("stock") ? Edit3 : r.field == QLatin1String("points") ? Edit4 : Edit2)->setFocus();
            return;
        }
        OstrelDMForm->ADODS_dhsp.requery();
        if (m_adding) OstrelDMForm->ADODS_dhsp.last();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
