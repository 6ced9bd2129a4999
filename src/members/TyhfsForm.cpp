#include "members/TyhfsForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/levels.h"
#include "widgets/refusal_ui.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TyhfsForm* yhfsForm = nullptr;

TyhfsForm::TyhfsForm(QWidget* parent) : QvDialog(QStringLiteral("优惠方式设置"), parent)
{
    setObjectName(QStringLiteral("yhfsForm"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    qv::ui::registerInputMethodField(Edit1);
    qv::ui::registerInputMethodField(Edit2);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("1:存款优惠"), QStringLiteral("2:消费金额转现金")});

    Panel1 = new QWidget(this);
    Edit3 = new QLineEdit(Panel1);
    qv::ui::installKeyFilter(Edit3, qv::ui::KeyFilter::Decimal);
    auto* p1 = new QHBoxLayout(Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->addWidget(qv::ui::captionFor(Edit3, QStringLiteral("实际存款 = 所付金额 X"), Panel1));
    p1->addWidget(Edit3);

    Panel2 = new QWidget(this);
    Edit4 = new AmountEdit(Panel2);
    Edit5 = new AmountEdit(Panel2);
    auto* p2 = new QGridLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->addWidget(qv::ui::captionFor(Edit4, QStringLiteral("累计消费"), Panel2), 0, 0);
    p2->addWidget(Edit4, 0, 1);
    p2->addWidget(new QLabel(QStringLiteral("元"), Panel2), 0, 2);
    p2->addWidget(qv::ui::captionFor(Edit5, QStringLiteral("转换现金"), Panel2), 1, 0);
    p2->addWidget(Edit5, 1, 1);
    p2->addWidget(new QLabel(QStringLiteral("元"), Panel2), 1, 2);

    auto* buttons = okCancelRow(BitBtn1, BitBtn2);

    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("编    号："), this), 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(qv::ui::captionFor(Edit2, QStringLiteral("优惠名称："), this), 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(qv::ui::captionFor(ComboBox1, QStringLiteral("优惠种类："), this), 2, 0);
    g->addWidget(ComboBox1, 2, 1);
    g->addWidget(Panel1, 3, 0, 1, 2);
    g->addWidget(Panel2, 4, 0, 1, 2);
    g->addLayout(buttons, 5, 0, 1, 2);
    g->setColumnMinimumWidth(1, 220);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TyhfsForm::BitBtn1Click);
    ComboBox1Change();
    finishSetup(true);
}

void TyhfsForm::ComboBox1Change()
{
    const bool deposit = ComboBox1->currentIndex() != 1;
    Panel1->setVisible(deposit);
    Panel2->setVisible(!deposit);
}

void TyhfsForm::openAdd()
{
    m_modify = false;
    Edit1->clear();
    Edit2->clear();
    Edit1->setReadOnly(false);
    Edit2->setReadOnly(false);
    Edit3->setText(QStringLiteral("1"));
    Edit4->setText(QStringLiteral("0"));
    Edit5->setText(QStringLiteral("0"));
    ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
    Edit1->setFocus();
    showModal();
}

void TyhfsForm::openModify(const QString& code)
{
    QVector<QVector<QVariant>> rows;
    try {
        mainDb().query(QStringLiteral("select [编号],[优惠名称],[优惠量],[累计消费],[转换现金],[优惠编号] from [优惠方式] where [编号]=:bh"),
                       {{QStringLiteral("bh"), code}}, nullptr, &rows);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (rows.isEmpty()) return;
    const auto& r = rows.first();
    m_modify = true;
    Edit1->setText(r.value(0).toString());
    Edit2->setText(r.value(1).toString());
    Edit1->setReadOnly(true);
    Edit2->setReadOnly(true);
    if (r.value(5).toInt() == qv::ConsumptionToCash) {
        Edit3->setText(QStringLiteral("1"));
        Edit4->setText(qv::shortNumber(r.value(3).toDouble()));
        Edit5->setText(qv::shortNumber(r.value(4).toDouble()));
        ComboBox1->setCurrentIndex(1);
    } else {
        Edit3->setText(QString::number(r.value(2).toDouble(), 'f', 2));
        Edit4->setText(QStringLiteral("0"));
        Edit5->setText(QStringLiteral("0"));
        ComboBox1->setCurrentIndex(0);
    }
    ComboBox1Change();
    ComboBox1->setFocus();
    showModal();
}

void TyhfsForm::BitBtn1Click()
{
    qv::ModeEntry entry;
    entry.code = Edit1->text();
    entry.name = Edit2->text();
    entry.kind = ComboBox1->currentIndex() == 1 ? qv::ConsumptionToCash : qv::DepositBonus;
    entry.factor = Edit3->text();
    entry.step = Edit4->text();
    entry.cash = Edit5->text();
    try {
        if (auto refusal = qv::saveMode(mainDb(), entry, m_modify)) {
            qv::ui::showRefusal(*refusal, {{qv::modeField::code, Edit1}, {qv::modeField::name, Edit2}, {qv::modeField::factor, Edit3},
                                           {qv::modeField::step, Edit4}, {qv::modeField::cash, Edit5}});
            return;
        }
        OstrelDMForm->ADODS_yhfs.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
