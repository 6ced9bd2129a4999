/*
 * Builds a two-tab window over two shared datasets, one for current stock and one for the stock
 * movements of a period, and fills both whenever prime runs. The tabs query differently: stock is
 * reopened in prime and then has conditions applied to it, while movements are queried with date
 * parameters on each request. Grids and reports read the same datasets, so a report sees what the
 * last query left there.
 */
#include "reports/TkcsptjForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "goods/goods_records.h"
#include "reports/statistics_reports.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"
#include "widgets/flow_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TkcsptjForm* kcsptjForm = nullptr;

TkcsptjForm::TkcsptjForm(QWidget* parent) : StatsDialog(QStringLiteral("库存商品统计"), parent)
{
    setObjectName(QStringLiteral("kcsptjForm"));
    pagesTab = new QTabWidget(this);
    // OstrelDMForm must exist before this constructor runs, because the addresses of its datasets
    // are handed to the grids here.
    TOstrelDMForm* dm = OstrelDMForm;

    auto* stockPage = new QWidget(pagesTab);
    stockCategoryCombo = newChoice();
    stockNameEdit = newTextFilter();
    auto* s1 = new QHBoxLayout;
    addField(s1, stockCategoryCombo, QStringLiteral("商品类别："));
    addField(s1, stockNameEdit, QStringLiteral("商品名称："));
    s1->addLayout(buttonRow(stockButtons), 1);
    stockGrid = new DataGrid(QStringLiteral("商品库存情况"), &dm->ADODS_kcsptj, {}, stockPage);
    stockGrid->setObjectName(QStringLiteral("stockGrid"));
    auto* stockCol = new QVBoxLayout(stockPage);
    stockCol->addLayout(s1);
    stockCol->addWidget(stockGrid, 1);
    pagesTab->addTab(stockPage, QStringLiteral("商品库存情况"));

    auto* movePage = new QWidget(pagesTab);
    moveCategoryCombo = newChoice();
    moveNameEdit = newTextFilter();
    auto* m1 = new FlowLayout;
    addField(m1, moveCategoryCombo, QStringLiteral("所属类别："));
    addDateRange(m1, moveFromEdit, moveToEdit, QStringLiteral("统计日期："));
    addField(m1, moveNameEdit, QStringLiteral("商品名称："));
    auto* note = new QLabel(QStringLiteral("负数为退货"), movePage);
    note->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    m1->addWidget(note);
    addButtons(m1, moveButtons);
    movementsGrid = new DataGrid(QStringLiteral("商品进退货情况"), &dm->ADOQ_spjth, {}, movePage);
    movementsGrid->setObjectName(QStringLiteral("movementsGrid"));
    auto* moveCol = new QVBoxLayout(movePage);
    moveCol->addLayout(m1);
    moveCol->addWidget(movementsGrid, 1);
    pagesTab->addTab(movePage, QStringLiteral("商品进退货情况"));

    auto* col = new QVBoxLayout(this);
    col->addWidget(pagesTab);
    // The 1040 by 600 area is for the tab widget, so the layout margins are added on top; with
    // margins of 9 on each side the window asks for 1058 by 618.
    setPreferredSize(QSize(1040, 600).grownBy(col->contentsMargins()));

    connect(stockButtons.queryButton, &QPushButton::clicked, this, &TkcsptjForm::queryStock);
    connect(moveButtons.queryButton, &QPushButton::clicked, this, &TkcsptjForm::queryMovements);
    connect(stockButtons.printButton, &QPushButton::clicked, this, [this] { printReport(qv::stats::stockReport(OstrelDMForm->ADODS_kcsptj)); });
    // The period text is built at the click, because the edits still change after construction.
    connect(moveButtons.printButton, &QPushButton::clicked, this, [this] {
        printReport(qv::stats::movementsReport(OstrelDMForm->ADOQ_spjth, qv::stats::periodText(moveFromEdit->text(), moveToEdit->text())));
    });
    connect(stockButtons.exportButton, &QPushButton::clicked, this, [this] {
        exportGrid(stockGrid, QStringLiteral("商品库存情况表"), QString(), {QStringLiteral("数量"), QStringLiteral("库存总价")});
    });
    connect(moveButtons.exportButton, &QPushButton::clicked, this, [this] {
        exportGrid(movementsGrid, QStringLiteral("商品进退货情况表"),
                   QStringLiteral("统计时间：") + qv::stats::periodText(moveFromEdit->text(), moveToEdit->text()),
                   {QStringLiteral("进货数量"), QStringLiteral("进货总价")});
    });
    finishSetup(false);
}

QList<qv::DataSet*> TkcsptjForm::dataSets() const { return {&OstrelDMForm->ADODS_kcsptj, &OstrelDMForm->ADOQ_spjth}; }

void TkcsptjForm::prime()
{
    // One read fills both lists, which keeps the tabs on the same categories; repeating it on each
    // prime picks up categories changed since the last opening.
    run([this] {
        const QStringList categories = qv::goods::categoryNames(mainDb());
        for (QComboBox* c : {stockCategoryCombo, moveCategoryCombo}) qv::ui::fillChoices(c, QStringLiteral("所有类别"), categories);
    });
    moveFromEdit->setDate(qv::today());
    moveToEdit->setDate(qv::today());
    stockNameEdit->clear();
    moveNameEdit->clear();
    // queryStock returns early on a closed dataset, so the stock tab depends on this reopen.
    qv::ui::reopen(OstrelDMForm->ADODS_kcsptj);
    // Comes after the lists, dates and names are reset, since it reads its whole filter from those
    // controls.
    queryMovements();
    pagesTab->setCurrentIndex(0);
}

// Works on the dataset prime has opened and takes no period; the name may match in part, the
// category must be equal.
void TkcsptjForm::queryStock()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_kcsptj;
    if (!ds.isOpen()) return;
    qv::ui::Conditions c;
    c.contains(QStringLiteral("商品名称"), stockNameEdit->text());
    c.equals(QStringLiteral("所属类别"), qv::ui::chosenValue(stockCategoryCombo));
    c.applyTo(ds);
}

bool TkcsptjForm::queryMovements()
{
    const auto p = qv::ui::readPeriod(moveFromEdit, moveToEdit, QStringLiteral("统计日期"));
    // Without a usable period the query ends before the dataset is touched, so the grid keeps its
    // earlier rows.
    if (!p) return false;
    qv::ui::Conditions c;
    c.equals(QStringLiteral("所属类别"), qv::ui::chosenValue(moveCategoryCombo));
    c.contains(QStringLiteral("商品名称"), moveNameEdit->text());
    return queryPeriod(OstrelDMForm->ADOQ_spjth, p->dateParams(), c);
}
