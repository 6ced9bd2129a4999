#include "checkout/TygtcForm.h"

#include "checkout/TtcszForm.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TygtcForm* ygtcForm = nullptr;

namespace {
QToolButton* flatButton(const QString& hint, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(hint);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(96);
    return b;
}
} // namespace

TygtcForm::TygtcForm(QWidget* parent) : QvDialog(QStringLiteral("员工提成"), parent)
{
    setObjectName(QStringLiteral("ygtcForm"));
    auto* col = new QVBoxLayout(this);

    auto* item = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* ig = new QGridLayout(item);
    LabelCode = new QLabel(item);
    LabelName = new QLabel(item);
    LabelPrice = new QLabel(item);
    LabelQuantity = new QLabel(item);
    for (QLabel* l : {LabelCode, LabelName, LabelPrice, LabelQuantity}) {
        l->setMinimumWidth(150);
        l->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    }
    ig->addWidget(qv::ui::captionFor(LabelCode, QStringLiteral("商品编号："), item), 0, 0);
    ig->addWidget(LabelCode, 0, 1);
    ig->addWidget(qv::ui::captionFor(LabelName, QStringLiteral("商品名称："), item), 0, 2);
    ig->addWidget(LabelName, 0, 3);
    ig->addWidget(qv::ui::captionFor(LabelPrice, QStringLiteral("商品售价："), item), 1, 0);
    ig->addWidget(LabelPrice, 1, 1);
    ig->addWidget(qv::ui::captionFor(LabelQuantity, QStringLiteral("消费数量："), item), 1, 2);
    ig->addWidget(LabelQuantity, 1, 3);
    col->addWidget(item);

    auto* split = new QGroupBox(QStringLiteral("提成设置"), this);
    auto* sl = new QHBoxLayout(split);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("所有员工"), split));
    DBGrid1 = new DataGrid(split);
    DBGrid1->setAccessibleName(QStringLiteral("所有员工"));
    DBGrid1->setDataSet(&OstrelDMForm->ADODS_syyg);
    DBGrid1->setTitlesCentred(true);
    DBGrid1->setMinimumSize(200, 240);
    left->addWidget(DBGrid1);
    sl->addLayout(left);
    auto* mid = new QVBoxLayout;
    SpeedButton1 = flatButton(QStringLiteral("添加提成员工"), QStyle::SP_ArrowRight, split);
    SpeedButton2 = flatButton(QStringLiteral("删除提成员工"), QStyle::SP_ArrowLeft, split);
    SpeedButton3 = flatButton(QStringLiteral("确认退出"), QStyle::SP_DialogApplyButton, split);
    mid->addStretch();
    mid->addWidget(SpeedButton1);
    mid->addWidget(SpeedButton2);
    mid->addSpacing(24);
    mid->addWidget(SpeedButton3);
    mid->addStretch();
    sl->addLayout(mid);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("该商品提成的员工"), split));
    DBGrid2 = new DataGrid(split);
    DBGrid2->setAccessibleName(QStringLiteral("该商品提成的员工"));
    DBGrid2->setDataSet(&OstrelDMForm->ADODS_tmptc);
    DBGrid2->setTitlesCentred(true);
    DBGrid2->setMinimumSize(260, 240);
    right->addWidget(DBGrid2);
    sl->addLayout(right);
    col->addWidget(split);

    connect(SpeedButton1, &QToolButton::clicked, this, &TygtcForm::SpeedButton1Click);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TygtcForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TygtcForm::SpeedButton2Click);
    connect(DBGrid2, &DataGrid::rowDoubleClicked, this, &TygtcForm::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TygtcForm::SpeedButton3Click);
    finishSetup(false);
}

TygtcForm::Result TygtcForm::openSplit(int mode, double pool, double basePrice, const QString& quantityText,
                                       const QString& code, const QString& name, int mark, int caller)
{
    m_split = qv::commissions::newSplit(mode, pool, basePrice, quantityText, code, name, mark, caller);
    m_result = {};
    try {
        qv::commissions::prepareSplitTables(mainDb());
        OstrelDMForm->ADODS_tmptc.setSql(qv::commissions::sharesSql(mode));
        reopenLists();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return {};
    }
    LabelCode->setText(code);
    LabelName->setText(name);
    LabelPrice->setText(qv::money2(basePrice) + QStringLiteral("元"));
    LabelQuantity->setText(m_split.quantityText);
    showModal();
    return m_result;
}

TygtcForm::Result TygtcForm::openSplitForItem(const QString& code, const QString& name, double basePrice,
                                              const QString& quantityText, int mark, int caller)
{
    std::optional<qv::commissions::ItemCommission> c;
    try {
        c = qv::commissions::itemCommission(mainDb(), code);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return {};
    }
    if (!c) return {};
    return openSplit(c->mode, c->pool, basePrice, quantityText, code, name, mark, caller);
}

void TygtcForm::reopenLists()
{
    OstrelDMForm->ADODS_syyg.open();
    OstrelDMForm->ADODS_syyg.first();
    OstrelDMForm->ADODS_tmptc.open();
}

void TygtcForm::SpeedButton1Click()
{
    qv::DataSet& all = OstrelDMForm->ADODS_syyg;
    if (!all.isOpen() || all.isEmpty()) return;
    tcszForm->prepare(&m_split, all.text(QStringLiteral("员工姓名")), OstrelDMForm->ADODS_tmptc.recordCount());
    tcszForm->showModal();
    try {
        reopenLists();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TygtcForm::SpeedButton2Click()
{
    qv::DataSet& shares = OstrelDMForm->ADODS_tmptc;
    if (!shares.isOpen() || shares.isEmpty()) return;
    const int row = shares.recNo();
    const QString employee = shares.row(row).value(0).toString();
    const double share = shares.row(row).value(1).toDouble();
    try {
        qv::commissions::removeShare(mainDb(), m_split, employee, share);
        reopenLists();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TygtcForm::SpeedButton3Click()
{
    QString names;
    try {
        const qv::commissions::Outcome r = qv::commissions::confirmSplit(mainDb(), m_split, &names);
        if (!r.ok()) {
            qv::ui::showError(r.message);
            return;
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    m_result.confirmed = true;
    // Count consumption keeps the names on its line; the other callers only need the shares.
    m_result.names = m_split.caller == qv::commissions::CountConsumption ? names : QString();
    accept();
}

void TygtcForm::done(int r)
{
    // However the window closes, both lists close; only 确认退出 has written anything.
    OstrelDMForm->ADODS_syyg.close();
    OstrelDMForm->ADODS_tmptc.close();
    QvDialog::done(r);
}
