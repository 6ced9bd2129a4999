#include "goods/TspjthForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "goods/goods_records.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TspjthForm* spjthForm = nullptr;

TspjthForm::TspjthForm(QWidget* parent) : QvDialog(QStringLiteral("商品进退货"), parent)
{
    setObjectName(QStringLiteral("spjthForm"));
    auto* col = new QVBoxLayout(this);

    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* ig = new QGridLayout(info);
    LabelCode = new QLabel(info);
    LabelName = new QLabel(info);
    LabelBuy = new QLabel(info);
    LabelSale = new QLabel(info);
    LabelStock = new QLabel(info);
    const QStringList captions{QStringLiteral("商品编号："), QStringLiteral("商品名称："), QStringLiteral("进货单价："),
                               QStringLiteral("预售单价："), QStringLiteral("库存数量：")};
    QLabel* values[] = {LabelCode, LabelName, LabelBuy, LabelSale, LabelStock};
    for (int i = 0; i < 5; ++i) {
        ig->addWidget(qv::ui::captionFor(values[i], captions[i], info), i, 0);
        values[i]->setMinimumWidth(180);
        ig->addWidget(values[i], i, 1);
    }
    col->addWidget(info);

    auto* kind = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("商品进货"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("商品退货"), this);
    kind->addWidget(RadioButton1);
    kind->addWidget(RadioButton2);
    kind->addStretch();
    col->addLayout(kind);

    auto* g = new QGridLayout;
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    qv::ui::installKeyFilter(Edit1, qv::ui::KeyFilter::Decimal);
    Label1 = qv::ui::captionFor(Edit1, QStringLiteral("进货数量："), this);
    g->addWidget(Label1, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(qv::ui::captionFor(Edit2, QStringLiteral("备注："), this), 1, 0);
    g->addWidget(Edit2, 1, 1);
    col->addLayout(g);

    col->addLayout(okCancelRow(BitBtn1, BitBtn2));
    qv::ui::registerInputMethodField(Edit2);

    connect(RadioButton1, &QRadioButton::toggled, this, &TspjthForm::RadioButtonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TspjthForm::BitBtn1Click);
    finishSetup(true);
}

void TspjthForm::RadioButtonClick()
{
    Label1->setText(RadioButton2->isChecked() ? QStringLiteral("退货数量：") : QStringLiteral("进货数量："));
    Edit1->setAccessibleName(Label1->text());
}

void TspjthForm::prepare(int id, const QString& code, const QString& name, double buyPrice, double salePrice,
                         double stock, const QString& category)
{
    m_id = id;
    m_code = code;
    m_category = category;
    m_stock = stock;
    Edit1->clear();
    Edit2->clear();
    RadioButton1->setChecked(true);
    RadioButtonClick();
    LabelCode->setText(code);
    LabelName->setText(name);
    LabelBuy->setText(qv::shortNumber(buyPrice) + QStringLiteral("元"));
    LabelSale->setText(qv::shortNumber(salePrice) + QStringLiteral("元"));
    LabelStock->setText(qv::shortNumber(stock));
    Edit1->setFocus();
}

void TspjthForm::BitBtn1Click()
{
    if (qv::trimmed(Edit1->text()).isEmpty()) Edit1->setText(QStringLiteral("0"));
    try {
        const qv::goods::Outcome r = qv::goods::recordMovement(mainDb(), m_id, m_code, m_category, RadioButton2->isChecked(),
                                                             Edit1->text(), Edit2->text(), m_stock);
        if (!r.ok()) {
            r.warning ? qv::ui::showWarning(r.message) : qv::ui::showError(r.message);
            Edit1->setFocus();
            return;
        }
        OstrelDMForm->ADODS_spxx.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
