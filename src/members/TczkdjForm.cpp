#include "members/TczkdjForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/levels.h"
#include "widgets/refusal_ui.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TczkdjForm* czkdjForm = nullptr;

TczkdjForm::TczkdjForm(QWidget* parent) : QvDialog(QStringLiteral("储值卡等级设置"), parent)
{
    setObjectName(QStringLiteral("czkdjForm"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    Edit5 = new QLineEdit(this);
    Edit6 = new QLineEdit(this);
    for (QLineEdit* e : {Edit3, Edit4}) qv::ui::installKeyFilter(e, qv::ui::KeyFilter::Decimal);
    for (QLineEdit* e : {Edit5, Edit6}) {
        qv::ui::installKeyFilter(e, qv::ui::KeyFilter::Whole);
        e->setFixedWidth(90);
    }
    qv::ui::registerInputMethodField(Edit1);
    qv::ui::registerInputMethodField(Edit2);
    auto* buttons = okCancelRow(BitBtn1, BitBtn2);

    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("会员卡编号："), this), 0, 0);
    g->addWidget(Edit1, 0, 1, 1, 3);
    g->addWidget(qv::ui::captionFor(Edit2, QStringLiteral("会员卡级别："), this), 1, 0);
    g->addWidget(Edit2, 1, 1, 1, 3);
    g->addWidget(qv::ui::captionFor(Edit3, QStringLiteral("服务类折扣："), this), 2, 0);
    g->addWidget(Edit3, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("（0.8为八折）"), this), 2, 3);
    g->addWidget(qv::ui::captionFor(Edit4, QStringLiteral("产品类折扣："), this), 3, 0);
    g->addWidget(Edit4, 3, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("（0.8为八折）"), this), 3, 3);
    g->addWidget(qv::ui::captionFor(Edit5, QStringLiteral("积分区间："), this), 4, 0);
    g->addWidget(Edit5, 4, 1);
    auto* to = qv::ui::captionFor(Edit6, QStringLiteral("至"), this);
    g->addWidget(to, 4, 2, Qt::AlignCenter);
    g->addWidget(Edit6, 4, 3);
    g->addLayout(buttons, 5, 0, 1, 4);
    connect(BitBtn1, &QPushButton::clicked, this, &TczkdjForm::BitBtn1Click);
    finishSetup(true);
}

void TczkdjForm::openAdd()
{
    m_id.reset();
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6}) e->clear();
    Edit1->setFocus();
    showModal();
}

void TczkdjForm::openModify(int id)
{
    QVector<QVector<QVariant>> rows;
    try {
        mainDb().query(QStringLiteral("select [会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）] from [储值卡等级] where [编号]=:bh"),
                       {{QStringLiteral("bh"), id}}, nullptr, &rows);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (rows.isEmpty()) return;
    const auto& r = rows.first();
    m_id = id;
    Edit1->setText(r.value(0).toString());
    Edit2->setText(r.value(1).toString());
    Edit3->setText(QString::number(r.value(2).toDouble(), 'f', 2));
    Edit4->setText(QString::number(r.value(3).toDouble(), 'f', 2));
    Edit5->setText(QString::number(r.value(4).toInt()));
    Edit6->setText(QString::number(r.value(5).toInt()));
    Edit1->setFocus();
    showModal();
}

void TczkdjForm::BitBtn1Click()
{
    const qv::LevelEntry entry{Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text(), Edit6->text()};
    try {
        if (auto refusal = qv::saveLevel(mainDb(), entry, m_id)) {
            qv::ui::showRefusal(*refusal, {{qv::levelField::code, Edit1}, {qv::levelField::name, Edit2}, {qv::levelField::serviceRate, Edit3},
                                           {qv::levelField::productRate, Edit4}, {qv::levelField::low, Edit5}, {qv::levelField::high, Edit6}});
            return;
        }
        OstrelDMForm->ADODS_czkdj.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
