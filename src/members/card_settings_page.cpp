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

CardSettingsPage::CardSettingsPage(QWidget* parent) : MainPage(QStringLiteral("会员卡设置"), parent)
{
    DBGridLevels = new DataGrid(this);
    DBGridLevels->setObjectName(QStringLiteral("DBGridLevels"));
    DBGridLevels->setAccessibleName(QStringLiteral("会员等级设置"));
    DBGridLevels->setDataSet(&OstrelDMForm->ADODS_czkdj);
    DBGridLevels->setTitlesCentred(true);
    DBGridLevels->setHiddenColumns({QStringLiteral("编号")});
    DBGridLevels->horizontalHeader()->setStretchLastSection(true);
    DBGridModes = new DataGrid(this);
    DBGridModes->setObjectName(QStringLiteral("DBGridModes"));
    DBGridModes->setAccessibleName(QStringLiteral("优惠方式设置"));
    DBGridModes->setDataSet(&OstrelDMForm->ADODS_yhfs);
    DBGridModes->setTitlesCentred(true);
    DBGridModes->horizontalHeader()->setStretchLastSection(true);

    LevelAdd = new QPushButton(QStringLiteral("添加"), this);
    LevelModify = new QPushButton(QStringLiteral("修改"), this);
    LevelDelete = new QPushButton(QStringLiteral("删除"), this);
    ModeAdd = new QPushButton(QStringLiteral("添加"), this);
    ModeModify = new QPushButton(QStringLiteral("修改"), this);
    ModeDelete = new QPushButton(QStringLiteral("删除"), this);

    auto* col = new QVBoxLayout(this);
    col->addWidget(listBox(QStringLiteral("会员等级设置"), DBGridLevels, {LevelAdd, LevelModify, LevelDelete}, this), 1);
    col->addWidget(listBox(QStringLiteral("优惠方式设置"), DBGridModes, {ModeAdd, ModeModify, ModeDelete}, this), 1);

    connect(LevelAdd, &QPushButton::clicked, this, &CardSettingsPage::LevelAddClick);
    connect(LevelModify, &QPushButton::clicked, this, &CardSettingsPage::LevelModifyClick);
    connect(LevelDelete, &QPushButton::clicked, this, &CardSettingsPage::LevelDeleteClick);
    connect(DBGridLevels, &DataGrid::rowDoubleClicked, this, &CardSettingsPage::LevelModifyClick);
    connect(ModeAdd, &QPushButton::clicked, this, &CardSettingsPage::ModeAddClick);
    connect(ModeModify, &QPushButton::clicked, this, &CardSettingsPage::ModeModifyClick);
    connect(ModeDelete, &QPushButton::clicked, this, &CardSettingsPage::ModeDeleteClick);
    connect(DBGridModes, &DataGrid::rowDoubleClicked, this, &CardSettingsPage::ModeModifyClick);
}

void CardSettingsPage::openLists()
{
    try {
        OstrelDMForm->ADODS_czkdj.close();
        OstrelDMForm->ADODS_czkdj.open();
        OstrelDMForm->ADODS_yhfs.close();
        OstrelDMForm->ADODS_yhfs.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void CardSettingsPage::LevelAddClick() { czkdjForm->openAdd(); }

void CardSettingsPage::LevelModifyClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_czkdj;
    if (!ds.isOpen() || ds.isEmpty()) return;
    if (auto refusal = qv::refuseLevelModify(ds.text(QStringLiteral("会员卡等级")))) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    czkdjForm->openModify(ds.toInt(QStringLiteral("编号")));
}

void CardSettingsPage::LevelDeleteClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_czkdj;
    if (!ds.isOpen() || ds.isEmpty()) return;
    if (auto refusal = qv::refuseLevelDelete(ds.text(QStringLiteral("会员卡等级")))) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    if (!qv::ui::confirmDelete()) return;
    try {
        qv::deleteLevel(mainDb(), ds.toInt(QStringLiteral("编号")));
        ds.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void CardSettingsPage::ModeAddClick() { yhfsForm->openAdd(); }

void CardSettingsPage::ModeModifyClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_yhfs;
    if (!ds.isOpen() || ds.isEmpty()) return;
    if (auto refusal = qv::refuseModeModify(ds.text(QStringLiteral("优惠名称")))) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    yhfsForm->openModify(ds.text(QStringLiteral("编号")));
}

void CardSettingsPage::ModeDeleteClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_yhfs;
    if (!ds.isOpen() || ds.isEmpty()) return;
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
