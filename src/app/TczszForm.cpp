#include "app/TczszForm.h"

#include "app/TgzrysingleForm.h"
#include "app/operators.h"
#include "data/OstrelDM.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

TczszForm* czszForm = nullptr;

TczszForm::TczszForm(QWidget* parent) : QvDialog(QStringLiteral("操作人员权限设置"), parent)
{
    setObjectName(QStringLiteral("czszForm"));
    DBGrid1 = new DataGrid(this);
    DBGrid1->setAccessibleName(QStringLiteral("操作人员"));
    DBGrid1->setFixedSize(180, 320);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid2 = new DataGrid(this);
    DBGrid2->setAccessibleName(QStringLiteral("操作权限"));
    DBGrid2->setFixedSize(320, 320);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setDataSet(&OstrelDMForm->ADODS_gzry);
    DBGrid2->setDataSet(&OstrelDMForm->ADOQ_czqx);
    DBGrid2->setHiddenColumns({QStringLiteral("操作人员")});
    DBGrid2->setCheckBoxColumns({QStringLiteral("操作权限")});
    BitBtn1 = new QPushButton(QStringLiteral("增加"), this);
    BitBtn2 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("操作人员"), this), 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("操作权限（单击方框选择）"), this), 0, 2);
    g->addWidget(DBGrid1, 1, 0, 1, 2);
    g->addWidget(DBGrid2, 1, 2, 2, 1);
    g->addWidget(BitBtn1, 2, 0);
    g->addWidget(BitBtn2, 2, 1);
    connect(DBGrid1, &DataGrid::cellClicked, this, [this] { DBGrid1CellClick(); });
    connect(DBGrid2, &DataGrid::cellClicked, this, [this](int, const QString& c) { DBGrid2CellClick(c); });
    connect(BitBtn1, &QPushButton::clicked, this, &TczszForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TczszForm::BitBtn2Click);
    finishSetup(false);
}

void TczszForm::openRightsOfCurrent()
{
    qv::DataSet& ops = OstrelDMForm->ADODS_gzry;
    qv::DataSet& rights = OstrelDMForm->ADOQ_czqx;
    rights.close();
    if (ops.isEmpty()) return;
    rights.setParam(QStringLiteral("czry"), ops.text(QStringLiteral("操作人员")));
    rights.open();
}

void TczszForm::openWindow()
{
    try {
        OstrelDMForm->ADODS_gzry.close();
        OstrelDMForm->ADODS_gzry.open();
        openRightsOfCurrent();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    showModal();
}

void TczszForm::DBGrid1CellClick()
{
    // Rights are written at each click, so nothing is pending here.
    if (!OstrelDMForm->ADODS_gzry.isOpen() || OstrelDMForm->ADODS_gzry.isEmpty()) return;
    try {
        openRightsOfCurrent();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TczszForm::DBGrid2CellClick(const QString& column)
{
    qv::DataSet& rights = OstrelDMForm->ADOQ_czqx;
    if (column != QStringLiteral("操作权限") || !rights.isOpen() || rights.isEmpty()) return;
    try {
        rights.editRow({{QStringLiteral("操作权限"), !rights.toBool(QStringLiteral("操作权限"))}});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TczszForm::BitBtn1Click()
{
    gzrysingleForm->prepare();
    if (gzrysingleForm->showModal() != QDialog::Accepted) return;
    try {
        OstrelDMForm->ADODS_gzry.close();
        OstrelDMForm->ADODS_gzry.open();
        openRightsOfCurrent();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TczszForm::BitBtn2Click()
{
    qv::DataSet& ops = OstrelDMForm->ADODS_gzry;
    if (!ops.isOpen() || ops.isEmpty()) return;
    if (!qv::ui::confirmDelete()) return;
    try {
        const int at = ops.recNo();
        qv::deleteOperator(mainDb(), ops.text(QStringLiteral("操作人员")));
        ops.close();
        ops.open();
        if (ops.isEmpty()) {
            ops.close();
            OstrelDMForm->ADOQ_czqx.close();
            accept();
            return;
        }
        ops.setRecNo(qMin(at, ops.recordCount() - 1));
        openRightsOfCurrent();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TczszForm::done(int r)
{
    OstrelDMForm->ADODS_gzry.close();
    OstrelDMForm->ADOQ_czqx.close();
    QvDialog::done(r);
}
