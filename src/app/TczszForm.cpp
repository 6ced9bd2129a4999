/*
 * Manages operators and their rights in two grids bound to the shared data sets ADODS_gzry
 * (operators) and ADOQ_czqx (rights). openRightsOfCurrent() ties them together: it reopens the
 * rights for the operator at the current row, and runs after opening, choosing, adding and
 * deleting. Rights are written at each click, while adding goes through gzrysingleForm and
 * deleting through qv::deleteOperator(). openWindow() opens the sets before the window appears and
 * done() closes them.
 */
#include "app/TczszForm.h"

#include "app/TgzrysingleForm.h"
#include "app/operators.h"
#include "data/OstrelDM.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

TczszForm* czszForm = nullptr;

TczszForm::TczszForm(QWidget* parent) : QvDialog(QStringLiteral("操作人员权限设置"), parent)
{
    setObjectName(QStringLiteral("czszForm"));
    operatorsGrid = new DataGrid(this);
    operatorsGrid->setAccessibleName(QStringLiteral("操作人员"));
    operatorsGrid->setFixedSize(180, 320);
    operatorsGrid->horizontalHeader()->setStretchLastSection(true);
    rightsGrid = new DataGrid(this);
    rightsGrid->setAccessibleName(QStringLiteral("操作权限"));
    rightsGrid->setFixedSize(320, 320);
    rightsGrid->horizontalHeader()->setStretchLastSection(true);
    // OstrelDMForm must exist before this window is built, since the grids are bound to its data
    // sets here.
    operatorsGrid->setDataSet(&OstrelDMForm->ADODS_gzry);
    rightsGrid->setDataSet(&OstrelDMForm->ADOQ_czqx);
    rightsGrid->setHiddenColumns({QStringLiteral("操作人员")});
    rightsGrid->setCheckBoxColumns({QStringLiteral("操作权限")});
    addButton = new QPushButton(QStringLiteral("增加"), this);
    deleteButton = new QPushButton(QStringLiteral("删除"), this);
    addButton->setAutoDefault(false);
    deleteButton->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("操作人员"), this), 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("操作权限（单击方框选择）"), this), 0, 2);
    g->addWidget(operatorsGrid, 1, 0, 1, 2);
    g->addWidget(rightsGrid, 1, 2, 2, 1);
    g->addWidget(addButton, 2, 0);
    g->addWidget(deleteButton, 2, 1);
    connect(operatorsGrid, &DataGrid::cellClicked, this, [this] { operatorClicked(); });
    connect(rightsGrid, &DataGrid::cellClicked, this, [this](int, const QString& c) { rightClicked(c); });
    connect(addButton, &QPushButton::clicked, this, &TczszForm::addClicked);
    connect(deleteButton, &QPushButton::clicked, this, &TczszForm::deleteClicked);
    finishSetup(false);
}

void TczszForm::openRightsOfCurrent()
{
    qv::DataSet& ops = OstrelDMForm->ADODS_gzry;
    qv::DataSet& rights = OstrelDMForm->ADOQ_czqx;
    // Closed before the parameter changes, and left closed when there is no operator, so that no
    // rights of an earlier choice remain on show.
    rights.close();
    if (ops.isEmpty()) return;
    rights.setParam(QStringLiteral("czry"), ops.text(QStringLiteral("操作人员")));
    rights.open();
}

void TczszForm::openWindow()
{
    try {
        // Closing and opening again reads the operators afresh. If that fails, the window is not
        // shown at all.
        OstrelDMForm->ADODS_gzry.close();
        OstrelDMForm->ADODS_gzry.open();
        openRightsOfCurrent();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    showModal();
}

void TczszForm::operatorClicked()
{
    // Rights are written at each click, so nothing is pending here.
    if (!OstrelDMForm->ADODS_gzry.isOpen() || OstrelDMForm->ADODS_gzry.isEmpty()) return;
    try {
        openRightsOfCurrent();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TczszForm::rightClicked(const QString& column)
{
    qv::DataSet& rights = OstrelDMForm->ADOQ_czqx;
    if (column != QStringLiteral("操作权限") || !rights.isOpen() || rights.isEmpty()) return;
    try {
        // The stored value is inverted and written straight away, so a granted right turns off
        // with one click; there is no separate save step.
        rights.editRow({{QStringLiteral("操作权限"), !rights.toBool(QStringLiteral("操作权限"))}});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TczszForm::addClicked()
{
    gzrysingleForm->prepare();
    // After a cancel nothing has been added, so the lists are not read again.
    if (gzrysingleForm->showModal() != QDialog::Accepted) return;
    try {
        OstrelDMForm->ADODS_gzry.close();
        OstrelDMForm->ADODS_gzry.open();
        openRightsOfCurrent();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TczszForm::deleteClicked()
{
    qv::DataSet& ops = OstrelDMForm->ADODS_gzry;
    if (!ops.isOpen() || ops.isEmpty()) return;
    const QString name = ops.text(QStringLiteral("操作人员"));
    // Asked before the confirmation, so that nobody confirms a deletion that is refused anyway.
    // deleteOperator() can still refuse afterwards, which is why its result is checked too.
    if (const qv::Check refusal = qv::refuseOperatorDelete(name)) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    if (!qv::ui::confirmDelete()) return;
    try {
        const int at = ops.recNo();
        if (const qv::Check refusal = qv::deleteOperator(mainDb(), name)) {
            qv::ui::showRefusal(*refusal);
            return;
        }
        ops.close();
        ops.open();
        // With the last operator gone there is nothing left to show, so the window closes itself.
        if (ops.isEmpty()) {
            ops.close();
            OstrelDMForm->ADOQ_czqx.close();
            accept();
            return;
        }
        // Row numbers start at 0. Of three operators, deleting row 2 leaves two, and qMin(2, 1)
        // selects the new last row; deleting row 0 keeps 0, now the next operator.
        ops.setRecNo(qMin(at, ops.recordCount() - 1));
        openRightsOfCurrent();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TczszForm::done(int r)
{
    // In QDialog both accept() and reject() go through done(), so the sets are closed whichever
    // way the window ends.
    OstrelDMForm->ADODS_gzry.close();
    OstrelDMForm->ADOQ_czqx.close();
    QvDialog::done(r);
}
