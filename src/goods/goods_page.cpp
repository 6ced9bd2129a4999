/*
 * Builds the goods page with its three lists (categories, redemption goods and goods items) and
 * connects their buttons to the dialogs that edit them. The grids and the handlers share the data
 * sets in OstrelDMForm: a handler reads the current row there, prepares a dialog from it and shows
 * it. The category list also feeds the filter combo above the goods, so the category handlers
 * refill that combo afterwards. openLists() fills the filter on its first call and opens the three
 * sets; FilterGoods() narrows the goods as the user types or chooses.
 */
#include "goods/goods_page.h"

#include "data/OstrelDM.h"
#include "goods/TspjthForm.h"
#include "goods/TsplbForm.h"
#include "goods/TspszForm.h"
#include "goods/goods_records.h"
#include "points/TdhspForm.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Makes a button that belongs to parent and appends it to row; the caption doubles as the
// accessible name.
QPushButton* button(const QString& caption, QWidget* parent, QBoxLayout* row)
{
    auto* b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    row->addWidget(b);
    return b;
}


} // namespace

GoodsPage::GoodsPage(QWidget* parent) : MainPage(QStringLiteral("商品设置"), parent)
{
    setObjectName(QStringLiteral("TabSheet6"));
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;

    auto* cats = new QGroupBox(QStringLiteral("商品类别设置"), this);
    auto* cl = new QVBoxLayout(cats);
    // The grids take the addresses of the data sets, so OstrelDMForm has to exist before this page
    // is built and outlive its grids.
    categoriesGrid = new DataGrid(QStringLiteral("商品类别设置"), &OstrelDMForm->ADODS_splb, {QStringLiteral("编号")}, cats);
    cl->addWidget(categoriesGrid);
    auto* cb = new QHBoxLayout;
    addCategoryButton = button(QStringLiteral("添加类别"), cats, cb);
    modifyCategoryButton = button(QStringLiteral("修改类别"), cats, cb);
    deleteCategoryButton = button(QStringLiteral("删除类别"), cats, cb);
    cb->addStretch();
    cl->addLayout(cb);
    left->addWidget(cats, 1);

    auto* red = new QGroupBox(QStringLiteral("兑换商品设置"), this);
    auto* rl = new QVBoxLayout(red);
    redemptionGrid = new DataGrid(QStringLiteral("兑换商品设置"), &OstrelDMForm->ADODS_dhsp, {QStringLiteral("编号")}, red);
    rl->addWidget(redemptionGrid);
    auto* rb = new QHBoxLayout;
    addRedemptionButton = button(QStringLiteral("添加商品"), red, rb);
    modifyRedemptionButton = button(QStringLiteral("修改商品"), red, rb);
    deleteRedemptionButton = button(QStringLiteral("删除商品"), red, rb);
    rb->addStretch();
    rl->addLayout(rb);
    left->addWidget(red, 1);
    row->addLayout(left, 4);

    auto* goods = new QGroupBox(QStringLiteral("商品名称设置"), this);
    auto* gl = new QVBoxLayout(goods);
    auto* filters = new QHBoxLayout;
    categoryCombo = new QComboBox(goods);
    categoryCombo->setMinimumWidth(110);
    categoryCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    goodsNameEdit = new QLineEdit(goods);
    filters->addWidget(qv::ui::captionFor(categoryCombo, QStringLiteral("按类别过滤："), goods));
    filters->addWidget(categoryCombo);
    filters->addSpacing(12);
    goodsNameEdit->setMinimumWidth(120);
    filters->addWidget(qv::ui::captionFor(goodsNameEdit, QStringLiteral("商品名称："), goods));
    filters->addWidget(goodsNameEdit, 1);
    gl->addLayout(filters);
    goodsGrid = new DataGrid(QStringLiteral("商品名称设置"), &OstrelDMForm->ADODS_spxx, {QStringLiteral("编号"), QStringLiteral("提成类别")}, goods);
    gl->addWidget(goodsGrid, 1);
    auto* gb = new QHBoxLayout;
    addGoodsButton = button(QStringLiteral("添加商品"), goods, gb);
    moveGoodsButton = button(QStringLiteral("商品进退货"), goods, gb);
    modifyGoodsButton = button(QStringLiteral("修改商品"), goods, gb);
    deleteGoodsButton = button(QStringLiteral("删除商品"), goods, gb);
    gb->addStretch();
    gl->addLayout(gb);
    row->addWidget(goods, 7);
    qv::ui::registerInputMethodField(goodsNameEdit);

    connect(addCategoryButton, &QPushButton::clicked, this, &GoodsPage::AddCategoryClick);
    connect(modifyCategoryButton, &QPushButton::clicked, this, &GoodsPage::ModifyCategoryClick);
    // A double click on a row takes the same path as the modify button, with the same checks; the
    // other two grids are connected likewise.
    connect(categoriesGrid, &DataGrid::rowDoubleClicked, this, &GoodsPage::ModifyCategoryClick);
    connect(deleteCategoryButton, &QPushButton::clicked, this, &GoodsPage::DeleteCategoryClick);
    connect(addRedemptionButton, &QPushButton::clicked, this, &GoodsPage::AddRedemptionClick);
    connect(modifyRedemptionButton, &QPushButton::clicked, this, &GoodsPage::ModifyRedemptionClick);
    connect(redemptionGrid, &DataGrid::rowDoubleClicked, this, &GoodsPage::ModifyRedemptionClick);
    connect(deleteRedemptionButton, &QPushButton::clicked, this, &GoodsPage::DeleteRedemptionClick);
    connect(addGoodsButton, &QPushButton::clicked, this, &GoodsPage::AddGoodsClick);
    connect(moveGoodsButton, &QPushButton::clicked, this, &GoodsPage::MoveGoodsClick);
    connect(modifyGoodsButton, &QPushButton::clicked, this, &GoodsPage::ModifyGoodsClick);
    connect(goodsGrid, &DataGrid::rowDoubleClicked, this, &GoodsPage::ModifyGoodsClick);
    connect(deleteGoodsButton, &QPushButton::clicked, this, &GoodsPage::DeleteGoodsClick);
    // Also fires when code changes the index, which is why fillCategoryFilter() blocks the combo's
    // signals while it rebuilds the list.
    connect(categoryCombo, &QComboBox::currentIndexChanged, this, &GoodsPage::FilterGoods);
    connect(goodsNameEdit, &QLineEdit::textChanged, this, &GoodsPage::FilterGoods);
}

// The filters are set up on the first call only, so a later call leaves the user's choice and
// typed name alone.
void GoodsPage::openLists()
{
    if (!m_created) {
        // Creation of the main window: the category filter starts on 所有类别, the name filter empty.
        m_created = true;
        fillCategoryFilter();
        categoryCombo->setCurrentIndex(0);
        goodsNameEdit->clear();
    }
    // The sets open in this order within one try, so a failure skips those after it and shows a
    // single message.
    try {
        OstrelDMForm->ADODS_splb.open();
        OstrelDMForm->ADODS_dhsp.open();
        OstrelDMForm->ADODS_spxx.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void GoodsPage::fillCategoryFilter()
{
    // Has to be taken before clear(), which empties the current text.
    const QString keep = categoryCombo->currentText();
    QStringList names{qv::goods::kAllCategories};
    try {
        // If the read throws, nothing has been appended, so the combo still offers 所有类别 alone.
        names << qv::goods::categoryNames(mainDb());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    // Without the blocker, clear() and addItems() would change the index and filter the goods
    // again by passing values. It lasts to the end of the method, so the setCurrentIndex() below
    // is silent as well.
    const QSignalBlocker block(categoryCombo);
    categoryCombo->clear();
    categoryCombo->addItems(names);
    const int i = categoryCombo->findText(keep);
    categoryCombo->setCurrentIndex(i < 0 ? 0 : i);
    // The chosen category is gone, for example renamed from 饮料 to 酒水 while 饮料 was selected. The
    // combo falls back to 所有类别, and since its signal is blocked the goods must be filtered again
    // by hand. On the first fill keep is empty and no filter is applied.
    if (i < 0 && !keep.isEmpty()) FilterGoods();
}

// Replaces the whole filter from both inputs each time, so changing one keeps the effect of the
// other.
void GoodsPage::FilterGoods()
{
    OstrelDMForm->ADODS_spxx.setFilter(qv::goods::goodsFilter(categoryCombo->currentText(), goodsNameEdit->text()));
}

void GoodsPage::AddCategoryClick()
{
    splbForm->prepareAdd();
    splbForm->showModal();
    // Runs after a cancel too, which does no harm: the names are read again and the choice is
    // kept.
    fillCategoryFilter();
}

void GoodsPage::ModifyCategoryClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_splb;
    if (!ds.isOpen() || ds.isEmpty()) return;
    const QString name = ds.text(QStringLiteral("类别名称"));
    // saveCategory() does not test for the reserved category, so this check has to come before the
    // dialog is opened.
    const qv::goods::Outcome r = qv::goods::checkCategoryChange(name, false);
    if (!r.ok()) {
        qv::ui::showWarning(r.message);
        return;
    }
    splbForm->prepareModify(ds.toInt(QStringLiteral("编号")), ds.text(QStringLiteral("类别编号")), name);
    splbForm->showModal();
    fillCategoryFilter();
}

void GoodsPage::DeleteCategoryClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_splb;
    if (!ds.isOpen() || ds.isEmpty()) return;
    const qv::goods::Outcome r = qv::goods::checkCategoryChange(ds.text(QStringLiteral("类别名称")), true);
    if (!r.ok()) {
        qv::ui::showWarning(r.message);
        return;
    }
    // The combo is refilled only when deleteCurrentRow() reports success, as otherwise the names
    // have not changed.
    if (qv::ui::deleteCurrentRow(ds)) fillCategoryFilter();
}

void GoodsPage::AddRedemptionClick()
{
    dhspForm->prepareAdd();
    dhspForm->showModal();
}

void GoodsPage::ModifyRedemptionClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_dhsp;
    if (!ds.isOpen() || ds.isEmpty()) return;
    // prepareModify() gets no arguments here, so the test above for an open, non-empty set has to
    // come first.
    dhspForm->prepareModify();
    dhspForm->showModal();
}

void GoodsPage::DeleteRedemptionClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_dhsp;
    qv::ui::deleteCurrentRow(ds);
}

void GoodsPage::AddGoodsClick()
{
    spszForm->prepareAdd();
    spszForm->showModal();
}

void GoodsPage::ModifyGoodsClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_spxx;
    if (!ds.isOpen() || ds.isEmpty()) return;
    // The dialog reads the current row of ADODS_spxx itself, which is why an empty list returns
    // above.
    spszForm->prepareModify();
    spszForm->showModal();
}

void GoodsPage::DeleteGoodsClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_spxx;
    qv::ui::deleteCurrentRow(ds);
}

void GoodsPage::MoveGoodsClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_spxx;
    if (!ds.isOpen() || ds.isEmpty()) return;
    const QString category = ds.text(QStringLiteral("所属类别"));
    // Stops before the dialog opens; recordMovement() makes the same test again when a movement is
    // recorded.
    if (category == qv::goods::kServiceCategory) {
        qv::ui::showWarning(QStringLiteral("服务类商品不能进退货！"));
        return;
    }
    // Hands over the row's values as the list holds them now. The stock may be out of date by the
    // time the user confirms, which is why recordMovement() adds to the stored figure instead of
    // writing one worked out from this.
    spjthForm->prepare(ds.toInt(QStringLiteral("编号")), ds.text(QStringLiteral("商品编号")), ds.text(QStringLiteral("商品名称")),
                       ds.toDouble(QStringLiteral("进货单价")), ds.toDouble(QStringLiteral("预售单价")),
                       ds.toDouble(QStringLiteral("数量")), category);
    spjthForm->showModal();
}
