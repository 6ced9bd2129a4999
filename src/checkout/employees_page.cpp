/*
 * Builds the employee list tab, a grid above a row of add, modify and delete buttons, all working
 * on the shared dataset ADODS_ygxx. The constructor only binds the dataset; openLists opens it.
 * Adding and modifying go through the shared dialog ygszForm, which has to be prepared for its
 * mode before it is shown, and deleting hands the dataset to deleteCurrentRow.
 */
#include "checkout/employees_page.h"

#include "checkout/TygszForm.h"
#include "data/OstrelDM.h"
#include "widgets/data_grid.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

EmployeesPage::EmployeesPage(QWidget* parent) : MainPage(QStringLiteral("员工信息列表"), parent)
{
    setObjectName(QStringLiteral("employeesTab"));
    auto* col = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("员工信息列表"), this);
    auto* bl = new QVBoxLayout(box);
    employeesGrid = new DataGrid(box);
    employeesGrid->setAccessibleName(QStringLiteral("员工信息列表"));
    // The dataset is a member of OstrelDMForm, so that object must exist before the page is
    // constructed.
    employeesGrid->setDataSet(&OstrelDMForm->ADODS_ygxx);
    employeesGrid->setTitlesCentred(true);
    employeesGrid->setHiddenColumns({QStringLiteral("编号")});
    bl->addWidget(employeesGrid, 1);
    auto* buttons = new QHBoxLayout;
    addButton = new QPushButton(QStringLiteral("添加"), box);
    modifyButton = new QPushButton(QStringLiteral("修改"), box);
    deleteButton = new QPushButton(QStringLiteral("删除"), box);
    for (QPushButton* b : {addButton, modifyButton, deleteButton}) {
        b->setAccessibleName(b->text());
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    bl->addLayout(buttons);
    col->addWidget(box);

    connect(addButton, &QPushButton::clicked, this, &EmployeesPage::AddClick);
    connect(modifyButton, &QPushButton::clicked, this, &EmployeesPage::ModifyClick);
    // A double click runs the same slot as 修改, so both pass the check for an open, non-empty list.
    connect(employeesGrid, &DataGrid::rowDoubleClicked, this, &EmployeesPage::ModifyClick);
    connect(deleteButton, &QPushButton::clicked, this, &EmployeesPage::DeleteClick);
}

void EmployeesPage::openLists()
{
    try {
        OstrelDMForm->ADODS_ygxx.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void EmployeesPage::AddClick()
{
    ygszForm->prepareAdd();
    ygszForm->showModal();
}

void EmployeesPage::ModifyClick()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_ygxx;
    if (!ds.isOpen() || ds.isEmpty()) return;
    ygszForm->prepareModify();
    ygszForm->showModal();
}

void EmployeesPage::DeleteClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_ygxx;
    qv::ui::deleteCurrentRow(ds);
}
