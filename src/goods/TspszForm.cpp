#include "goods/TspszForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "goods/goods_records.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TspszForm* spszForm = nullptr;

TspszForm::TspszForm(QWidget* parent) : QvDialog(QStringLiteral("商品信息设置"), parent)
{
    setObjectName(QStringLiteral("spszForm"));
    auto* col = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(false);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    CurrencyEdit1 = new AmountEdit(this);
    CurrencyEdit2 = new AmountEdit(this);
    Edit3 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    Edit5 = new QLineEdit(this);
    qv::ui::installKeyFilter(Edit4, qv::ui::KeyFilter::Decimal);
    qv::ui::installKeyFilter(Edit5, qv::ui::KeyFilter::Decimal);
    g->addWidget(qv::ui::captionFor(ComboBox1, QStringLiteral("所属类别："), this), 0, 0);
    g->addWidget(ComboBox1, 0, 1);
    g->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("商品编号："), this), 0, 2);
    g->addWidget(Edit1, 0, 3);
    g->addWidget(qv::ui::captionFor(Edit2, QStringLiteral("商品名称："), this), 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(qv::ui::captionFor(Edit3, QStringLiteral("单    位："), this), 1, 2);
    g->addWidget(Edit3, 1, 3);
    g->addWidget(qv::ui::captionFor(CurrencyEdit1, QStringLiteral("预售单价："), this), 2, 0);
    g->addWidget(CurrencyEdit1, 2, 1);
    g->addWidget(qv::ui::captionFor(CurrencyEdit2, QStringLiteral("进货单价："), this), 2, 2);
    g->addWidget(CurrencyEdit2, 2, 3);
    g->addWidget(qv::ui::captionFor(Edit4, QStringLiteral("商品数量："), this), 3, 0);
    g->addWidget(Edit4, 3, 1);
    g->addWidget(qv::ui::captionFor(Edit5, QStringLiteral("最低折扣："), this), 3, 2);
    g->addWidget(Edit5, 3, 3);
    auto* hint = new QLabel(QStringLiteral("注：0.8即为8折"), this);
    hint->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    g->addWidget(hint, 4, 3);
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3)})
        w->setMinimumWidth(160);
    col->addLayout(g);

    auto* box = new QGroupBox(QStringLiteral("员工提成"), this);
    auto* bg = new QHBoxLayout(box);
    ComboBox2 = new QComboBox(box);
    ComboBox2->addItems({QStringLiteral("无提成"), QStringLiteral("按比例提成"), QStringLiteral("按金额提成")});
    Edit6 = new QLineEdit(box);
    qv::ui::installKeyFilter(Edit6, qv::ui::KeyFilter::Decimal);
    Label10 = qv::ui::captionFor(Edit6, QStringLiteral("提成比例："), box);
    Label11 = new QLabel(QStringLiteral("%"), box);
    bg->addWidget(qv::ui::captionFor(ComboBox2, QStringLiteral("提成方式："), box));
    bg->addWidget(ComboBox2);
    bg->addSpacing(16);
    bg->addWidget(Label10);
    bg->addWidget(Edit6);
    bg->addWidget(Label11);
    bg->addStretch();
    col->addWidget(box);

    Memo1 = new QLabel(QStringLiteral(
        "说明：最低折扣是该商品允许打折的下限。结帐时商品按会员等级的折扣率计算，"
        "若会员的折扣率低于该商品的最低折扣，则按最低折扣计算。\n"
        "例如：某商品最低折扣为0.9，会员的产品折扣为0.8（8折），则该商品按0.9（9折）收费；"
        "会员的产品折扣为0.95时，按0.95收费。\n"
        "最低折扣为1表示该商品不打折（如特价商品）；最低折扣为0表示完全按会员的折扣率计算。"), this);
    Memo1->setWordWrap(true);
    Memo1->setFrameShape(QFrame::StyledPanel);
    Memo1->setStyleSheet(QStringLiteral("background: rgb(255,255,225); padding: 6px;"));
    Memo1->setMaximumWidth(560);
    col->addWidget(Memo1);

    auto* buttons = okCancelRow(BitBtn1, BitBtn2, QStringLiteral("保存"));
    BitBtn3 = new QPushButton(QStringLiteral("说明"), this);
    BitBtn3->setAutoDefault(false);
    buttons->insertWidget(0, BitBtn3);
    col->addLayout(buttons);

    qv::ui::registerInputMethodField(Edit2);
    qv::ui::registerInputMethodField(Edit3);
    connect(ComboBox2, &QComboBox::activated, this, &TspszForm::ComboBox2Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TspszForm::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TspszForm::BitBtn3Click);
    setNoteShown(false);
    finishSetup(true);
}

void TspszForm::fillCategories(const QString& select)
{
    ComboBox1->clear();
    try {
        ComboBox1->addItems(qv::goods::categoryNames(mainDb()));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    const int i = select.isNull() ? 0 : ComboBox1->findText(select);
    ComboBox1->setCurrentIndex(i);
}

void TspszForm::setNoteShown(bool shown)
{
    Memo1->setVisible(shown);
    BitBtn3->setText(shown ? QStringLiteral("隐藏") : QStringLiteral("说明"));
    BitBtn3->setAccessibleName(BitBtn3->text());
}

void TspszForm::BitBtn3Click() { setNoteShown(Memo1->isHidden()); }

void TspszForm::ComboBox2Change()
{
    switch (ComboBox2->currentIndex()) {
    case 1:
        Edit6->setEnabled(true);
        Label10->setText(QStringLiteral("提成比例："));
        Label11->setText(QStringLiteral("%"));
        break;
    case 2:
        Edit6->setEnabled(true);
        Label10->setText(QStringLiteral("提成金额："));
        Label11->setText(QStringLiteral("元"));
        break;
    default:
        Edit6->setText(QStringLiteral("0.00"));
        Edit6->setEnabled(false);
        break;
    }
    Edit6->setAccessibleName(Label10->text());
}

void TspszForm::prepareAdd()
{
    m_adding = true;
    m_id = 0;
    fillCategories(QString());
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->setText(QStringLiteral("0"));
    Edit5->setText(QStringLiteral("0"));
    CurrencyEdit1->setAmount(0);
    CurrencyEdit2->setAmount(0);
    ComboBox2->setCurrentIndex(0);
    Label10->setText(QStringLiteral("提成比例："));
    Label11->setText(QStringLiteral("%"));
    Edit6->setText(QStringLiteral("0.00"));
    Edit6->setEnabled(false);
    Edit1->setEnabled(true);
    Edit4->setEnabled(true);
    setNoteShown(false);
    Edit1->setFocus();
}

void TspszForm::prepareModify()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_spxx;
    m_adding = false;
    m_id = ds.toInt(QStringLiteral("编号"));
    fillCategories(ds.text(QStringLiteral("所属类别")));
    Edit1->setText(ds.text(QStringLiteral("商品编号")));
    Edit2->setText(ds.text(QStringLiteral("商品名称")));
    Edit3->setText(ds.text(QStringLiteral("单位")));
    Edit4->setText(qv::money2(ds.toDouble(QStringLiteral("数量"))));
    Edit5->setText(qv::money2(ds.toDouble(QStringLiteral("最低折扣"))));
    CurrencyEdit1->setText(qv::shortNumber(ds.toDouble(QStringLiteral("预售单价"))));
    CurrencyEdit2->setText(qv::shortNumber(ds.toDouble(QStringLiteral("进货单价"))));
    ComboBox2->setCurrentIndex(qBound(0, ds.toInt(QStringLiteral("提成类别")), 2));
    // "无提成" names no caption of its own: it shows the adding captions, not the last item's.
    Label10->setText(QStringLiteral("提成比例："));
    Label11->setText(QStringLiteral("%"));
    ComboBox2Change();
    Edit6->setText(qv::money2(ds.toDouble(QStringLiteral("提成比例/金额"))));
    if (ComboBox2->currentIndex() == 0) Edit6->setText(QStringLiteral("0.00"));
    Edit1->setEnabled(false);
    Edit4->setEnabled(false);
    setNoteShown(false);
    Edit2->setFocus();
}

void TspszForm::BitBtn1Click()
{
    qv::goods::GoodsInput in;
    in.category = ComboBox1->currentText();
    in.code = Edit1->text();
    in.name = Edit2->text();
    in.salePrice = CurrencyEdit1->text();
    in.buyPrice = CurrencyEdit2->text();
    in.unit = Edit3->text();
    in.quantity = Edit4->text();
    in.minRate = Edit5->text();
    in.mode = ComboBox2->currentIndex();
    in.commission = Edit6->text();
    try {
        const qv::goods::Outcome r = qv::goods::saveGoods(mainDb(), m_adding, m_id, in);
        // Once category, code and name have passed, an empty number box shows the 0 it was read as;
        // a refusal of those three leaves the boxes as typed.
        static const QStringList required{QStringLiteral("category"), QStringLiteral("code"), QStringLiteral("name")};
        if (r.ok() || !required.contains(r.field)) {
            for (QLineEdit* e : {Edit4, Edit5, Edit6})
                if (qv::trimmed(e->text()).isEmpty()) e->setText(QStringLiteral("0"));
        }
        if (!r.ok()) {
            qv::ui::showError(r.message);
            const QHash<QString, QWidget*> focus{{QStringLiteral("category"), ComboBox1}, {QStringLiteral("code"), Edit1},
                                                 {QStringLiteral("name"), Edit2},         {QStringLiteral("salePrice"), CurrencyEdit1},
                                                 {QStringLiteral("buyPrice"), CurrencyEdit2}, {QStringLiteral("quantity"), Edit4},
                                                 {QStringLiteral("minRate"), Edit5},      {QStringLiteral("commission"), Edit6}};
            if (QWidget* w = focus.value(r.field)) w->setFocus();
            return;
        }
        qv::DataSet& goods = OstrelDMForm->ADODS_spxx;
        goods.requery();
        if (m_adding) {
            goods.locate(QStringLiteral("商品编号"), qv::trimmed(in.code));
            OstrelDMForm->ADODS_spxm.requery();
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
