/*
 * Shows two stacked lists, card levels over discount modes, on the shared data sets ADODS_czkdj
 * and ADODS_yhfs of OstrelDMForm. Modify and delete work on the row the data set stands on: they
 * first ask a refuse function, then either open czkdjForm or yhfsForm with the row's key, or
 * delete through mainDb() and query again. Adding goes straight to the form. A double-click on a
 * row takes the same path as the modify button. openLists loads both data sets; while one is
 * closed or empty, its modify and delete do nothing.
 */
#include "members/card_settings_page.h"

#include "data/OstrelDM.h"
#include "members/TczkdjForm.h"
#include "members/TyhfsForm.h"
#include "members/levels.h"
#include "widgets/refusal_ui.h"
#include "widgets/data_grid.h"
#include "widgets/messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The grid takes all spare height and the stretch pushes the buttons to the right. The grid and
// buttons are created as children of the page; laying them out here makes them children of the
// box.
QGroupBox* listBox(const QString& title, DataGrid* grid, QList<QPushButton*> buttons, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* col = new QVBoxLayout(box);
    col->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) {
        b->setMinimumWidth(80);
        row->addWidget(b);
    }
    col->addLayout(row);
    return box;
}
} // namespace

// OstrelDMForm must exist before this page is made, because the grids are given the addresses of
// its data sets.
CardSettingsPage::CardSettingsPage(QWidget* parent) : MainPage(QStringLiteral("会员卡设置"), parent)
{
    levelsGrid = new DataGrid(this);
    levelsGrid->setObjectName(QStringLiteral("DBGridLevels"));
    levelsGrid->setAccessibleName(QStringLiteral("会员等级设置"));
    levelsGrid->setDataSet(&OstrelDMForm->ADODS_czkdj);
    levelsGrid->setTitlesCentred(true);
    // The column is hidden only in the grid: modify and delete still read 编号 from the data set as
    // the level's key.
    levelsGrid->setHiddenColumns({QStringLiteral("编号")});
    levelsGrid->horizontalHeader()->setStretchLastSection(true);
    modesGrid = new DataGrid(this);
    modesGrid->setObjectName(QStringLiteral("DBGridModes"));
    modesGrid->setAccessibleName(QStringLiteral("优惠方式设置"));
    modesGrid->setDataSet(&OstrelDMForm->ADODS_yhfs);
    modesGrid->setTitlesCentred(true);
    modesGrid->horizontalHeader()->setStretchLastSection(true);

    addLevelButton = new QPushButton(QStringLiteral("添加"), this);
    modifyLevelButton = new QPushButton(QStringLiteral("修改"), this);
    deleteLevelButton = new QPushButton(QStringLiteral("删除"), this);
    addModeButton = new QPushButton(QStringLiteral("添加"), this);
    modifyModeButton = new QPushButton(QStringLiteral("修改"), this);
    deleteModeButton = new QPushButton(QStringLiteral("删除"), this);

    auto* col = new QVBoxLayout(this);
    col->addWidget(listBox(QStringLiteral("会员等级设置"), levelsGrid, {addLevelButton, modifyLevelButton, deleteLevelButton}, this), 1);
    col->addWidget(listBox(QStringLiteral("优惠方式设置"), modesGrid, {addModeButton, modifyModeButton, deleteModeButton}, this), 1);

    connect(addLevelButton, &QPushButton::clicked, this, &CardSettingsPage::addLevelClicked);
    connect(modifyLevelButton, &QPushButton::clicked, this, &CardSettingsPage::modifyLevelClicked);
    connect(deleteLevelButton, &QPushButton::clicked, this, &CardSettingsPage::deleteLevelClicked);
    connect(levelsGrid, &DataGrid::rowDoubleClicked, this, &CardSettingsPage::modifyLevelClicked);
    connect(addModeButton, &QPushButton::clicked, this, &CardSettingsPage::addModeClicked);
    connect(modifyModeButton, &QPushButton::clicked, this, &CardSettingsPage::modifyModeClicked);
    connect(deleteModeButton, &QPushButton::clicked, this, &CardSettingsPage::deleteModeClicked);
    connect(modesGrid, &DataGrid::rowDoubleClicked, this, &CardSettingsPage::modifyModeClicked);
}

void CardSettingsPage::openLists()
{
    // Closing first makes open read the rows anew. One try covers both lists, so when the levels
    // fail to open, the modes are neither closed nor reopened.
    try {
        OstrelDMForm->ADODS_czkdj.close();
        OstrelDMForm->ADODS_czkdj.open();
        OstrelDMForm->ADODS_yhfs.close();
        OstrelDMForm->ADODS_yhfs.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void CardSettingsPage::addLevelClicked() { czkdjForm->openAdd(); }

void CardSettingsPage::modifyLevelClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_czkdj;
    if (!ds.isOpen() || ds.isEmpty()) return;
    // The check goes by the level's name, not its key; an empty result lets the change go on.
    if (auto refusal = qv::refuseLevelModify(ds.text(QStringLiteral("会员卡等级")))) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    czkdjForm->openModify(ds.toInt(QStringLiteral("编号")));
}

void CardSettingsPage::deleteLevelClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_czkdj;
    if (!ds.isOpen() || ds.isEmpty()) return;
    // Asked before the confirmation, so that the user is not made to confirm a delete that is then
    // refused.
    if (auto refusal = qv::refuseLevelDelete(ds.text(QStringLiteral("会员卡等级")))) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    if (!qv::ui::confirmDelete()) return;
    try {
        // A failed delete jumps to the handler and skips the requery, leaving the list as it was
        // read.
        qv::deleteLevel(mainDb(), ds.toInt(QStringLiteral("编号")));
        ds.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void CardSettingsPage::addModeClicked() { yhfsForm->openAdd(); }

void CardSettingsPage::modifyModeClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_yhfs;
    if (!ds.isOpen() || ds.isEmpty()) return;
    if (auto refusal = qv::refuseModeModify(ds.text(QStringLiteral("优惠名称")))) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    // The key of a mode is read as text, whereas that of a level is read as a number.
    yhfsForm->openModify(ds.text(QStringLiteral("编号")));
}

void CardSettingsPage::deleteModeClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_yhfs;
    if (!ds.isOpen() || ds.isEmpty()) return;
    // Same order as for levels: refusal, confirmation, delete, requery.
    if (auto refusal = qv::refuseModeDelete(ds.text(QStringLiteral("优惠名称")))) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    if (!qv::ui::confirmDelete()) return;
    try {
        qv::deleteMode(mainDb(), ds.text(QStringLiteral("编号")));
        ds.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}
