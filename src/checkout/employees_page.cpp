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
    setObjectName(QStringLiteral("TabSheet9"));
    auto* col = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("员工信息列表"), this);
    auto* bl = new QVBoxLayout(box);
    DBGrid1 = new DataGrid(box);
    DBGrid1->setAccessibleName(QStringLiteral("员工信息列表"));
    DBGrid1->setDataSet(&OstrelDMForm->ADODS_ygxx);
    DBGrid1->setTitlesCentred(true);
    DBGrid1->setHiddenColumns({QStringLiteral("编号")});
    bl->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    BitBtnAdd = new QPushButton(QStringLiteral("添加"), box);
    BitBtnModify = new QPushButton(QStringLiteral("修改"), box);
    BitBtnDelete = new QPushButton(QStringLiteral("删除"), box);
    for (QPushButton* b : {BitBtnAdd, BitBtnModify, BitBtnDelete}) {
        b->setAccessibleName(b->text());
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    bl->addLayout(buttons);
    col->addWidget(box);

    connect(BitBtnAdd, &QPushButton::clicked, this, &EmployeesPage::AddClick);
    connect(BitBtnModify, &QPushButton::clicked, this, &EmployeesPage::ModifyClick);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &EmployeesPage::ModifyClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &EmployeesPage::DeleteClick);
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
