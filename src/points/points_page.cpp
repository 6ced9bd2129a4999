/*
 * Runs the points settings page: the general earning rules at the top, and below them the goods
 * that earn points by the piece. Goods can be picked from a searchable grid or a tree; both write
 * the same remembered code and name, which the add button then uses. Rules and storage are left to
 * the points functions, whose outcome says which box to focus. The constructor only builds and
 * connects the widgets; openLists fills them and has to run before the page is of use.
 */
#include "points/points_page.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "points/goods_tree.h"
#include "points/points_rules.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Numbered from above Qt::UserRole, so these do not collide with the roles Qt uses itself, such as
// the display text.
enum NodeRole { CodeRole = Qt::UserRole + 1, NameRole, KindRole };
// The root is 0, which is also what toInt gives for a node without this data, so such a node is
// treated like the root: clicking it changes nothing.
enum NodeKind { RootNode = 0, CategoryNode = 1, ItemNode = 2 };

QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setMinimumWidth(80);
    return b;
}
} // namespace

PointsPage::PointsPage(QWidget* parent) : MainPage(QStringLiteral("积分设置"), parent)
{
    setObjectName(QStringLiteral("TabSheet8"));
    auto* col = new QVBoxLayout(this);

    auto* normal = new QGroupBox(QStringLiteral("普通商品积分"), this);
    auto* ng = new QGridLayout(normal);
    goodsPointsCheck = new QCheckBox(QStringLiteral("启用消费商品积分"), normal);
    amountPerPointEdit = new AmountEdit(normal);
    goodsThresholdEdit = new AmountEdit(normal);
    storedValueRuleCombo = new QComboBox(normal);
    referralCheck = new QCheckBox(QStringLiteral("每推荐一名会员一次性奖励"), normal);
    referralPointsEdit = new QLineEdit(normal);
    qv::ui::installKeyFilter(referralPointsEdit, qv::ui::KeyFilter::Whole);
    referralPointsEdit->setAlignment(Qt::AlignRight);
    // The casts give the braced list one element type, since the boxes are of different classes.
    for (QWidget* w : {static_cast<QWidget*>(amountPerPointEdit), static_cast<QWidget*>(goodsThresholdEdit), static_cast<QWidget*>(referralPointsEdit)}) w->setFixedWidth(90);
    // The sentence on screen is split around the box, so the accessible name carries all of it,
    // with … where the number goes.
    amountPerPointEdit->setAccessibleName(QStringLiteral("每消费…元积一分"));
    goodsThresholdEdit->setAccessibleName(QStringLiteral("会员消费商品累计…元开始积分"));
    referralPointsEdit->setAccessibleName(QStringLiteral("推荐奖励分数"));
    saveButton = button(QStringLiteral("保存"), normal);

    auto* r1 = new QHBoxLayout;
    r1->addWidget(goodsPointsCheck);
    r1->addSpacing(40);
    auto* l1 = new QLabel(QStringLiteral("每消费"), normal);
    // The buddy ties the box to the words before it; the words after it are a plain label.
    l1->setBuddy(amountPerPointEdit);
    r1->addWidget(l1);
    r1->addWidget(amountPerPointEdit);
    r1->addWidget(new QLabel(QStringLiteral("元积一分"), normal));
    r1->addStretch();
    ng->addLayout(r1, 0, 0);
    auto* r2 = new QHBoxLayout;
    auto* l2 = new QLabel(QStringLiteral("会员消费商品累计"), normal);
    l2->setBuddy(goodsThresholdEdit);
    r2->addWidget(l2);
    r2->addWidget(goodsThresholdEdit);
    r2->addWidget(new QLabel(QStringLiteral("元开始积分"), normal));
    r2->addSpacing(40);
    r2->addWidget(qv::ui::captionFor(storedValueRuleCombo, QStringLiteral("储值卡积分规则："), normal));
    r2->addWidget(storedValueRuleCombo);
    r2->addStretch();
    ng->addLayout(r2, 1, 0);
    auto* r3 = new QHBoxLayout;
    r3->addWidget(referralCheck);
    r3->addWidget(referralPointsEdit);
    r3->addWidget(new QLabel(QStringLiteral("分"), normal));
    r3->addStretch();
    r3->addWidget(saveButton);
    ng->addLayout(r3, 2, 0);
    col->addWidget(normal);

    auto* special = new QGroupBox(QStringLiteral("特殊积分商品（已选的商品按消费的件数积分）"), this);
    auto* sl = new QVBoxLayout(special);
    auto* lists = new QHBoxLayout;
    auto* all = new QGroupBox(QStringLiteral("所有商品"), special);
    auto* al = new QVBoxLayout(all);
    itemsTab = new QTabWidget(all);
    auto* listTab = new QWidget(itemsTab);
    auto* ll = new QVBoxLayout(listTab);
    itemsGrid = new DataGrid(listTab);
    itemsGrid->setAccessibleName(QStringLiteral("商品项目（清单）"));
    // The grid shows the shared data set, so a filter or a move made on that data set shows here
    // as well.
    itemsGrid->setDataSet(&OstrelDMForm->ADODS_spxm);
    itemsGrid->setTitlesCentred(true);
    ll->addWidget(itemsGrid, 1);
    auto* search = new QHBoxLayout;
    searchEdit = new QLineEdit(listTab);
    searchButton = button(QStringLiteral("查找"), listTab);
    searchEdit->setMinimumWidth(120);
    search->addWidget(qv::ui::captionFor(searchEdit, QStringLiteral("商品名称或编号："), listTab));
    search->addWidget(searchEdit, 1);
    search->addWidget(searchButton);
    ll->addLayout(search);
    itemsTab->addTab(listTab, QStringLiteral("商品项目（清单）"));
    itemsTree = new QTreeWidget(itemsTab);
    itemsTree->setHeaderHidden(true);
    itemsTree->setAccessibleName(QStringLiteral("商品项目（列表）"));
    itemsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    itemsTab->addTab(itemsTree, QStringLiteral("商品项目（列表）"));
    al->addWidget(itemsTab);
    lists->addWidget(all, 1);

    auto* chosen = new QGroupBox(QStringLiteral("已选商品"), special);
    auto* cl = new QVBoxLayout(chosen);
    chosenGrid = new DataGrid(chosen);
    chosenGrid->setAccessibleName(QStringLiteral("已选商品"));
    chosenGrid->setDataSet(&OstrelDMForm->ADODS_jfsp);
    chosenGrid->setTitlesCentred(true);
    // The row number column is kept out of sight but remains in the data set.
    chosenGrid->setHiddenColumns({QStringLiteral("编号")});
    cl->addWidget(chosenGrid);
    lists->addWidget(chosen, 1);
    sl->addLayout(lists, 1);

    auto* bottom = new QHBoxLayout;
    itemPointsEdit = new QLineEdit(special);
    itemPointsEdit->setFixedWidth(70);
    itemPointsEdit->setAlignment(Qt::AlignRight);
    qv::ui::installKeyFilter(itemPointsEdit, qv::ui::KeyFilter::Whole);
    itemPointsEdit->setAccessibleName(QStringLiteral("消费一件积…分"));
    auto* lp = new QLabel(QStringLiteral("消费一件积"), special);
    lp->setBuddy(itemPointsEdit);
    bottom->addWidget(lp);
    bottom->addWidget(itemPointsEdit);
    bottom->addWidget(new QLabel(QStringLiteral("分"), special));
    bottom->addStretch();
    addButton = button(QStringLiteral("增加"), special);
    deleteButton = button(QStringLiteral("删除"), special);
    bottom->addWidget(addButton);
    bottom->addWidget(deleteButton);
    sl->addLayout(bottom);
    col->addWidget(special, 1);
    qv::ui::registerInputMethodField(searchEdit);

    connect(saveButton, &QPushButton::clicked, this, &PointsPage::SaveClick);
    connect(searchButton, &QPushButton::clicked, this, &PointsPage::SearchClick);
    connect(addButton, &QPushButton::clicked, this, &PointsPage::AddClick);
    connect(deleteButton, &QPushButton::clicked, this, &PointsPage::DeleteClick);
    connect(itemsGrid, &DataGrid::cellClicked, this, [this] { itemChosen(); });
    // The choice is taken from the row before adding; the other way round, AddClick would use the
    // goods chosen earlier.
    connect(itemsGrid, &DataGrid::rowDoubleClicked, this, [this] { itemChosen(); AddClick(); });
    connect(itemsTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { nodeClicked(n); });
    connect(itemsTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* n) { nodeDoubleClicked(n); });
}

void PointsPage::openLists()
{
    if (!m_created) {
        // Creation of the main window: rule list, first sub-page, settings, quantity "1", empty
        // search, and the goods tree.
        m_created = true;
        // Filled before loadSettings, because an empty combo box cannot take an index. The order
        // matters: the index itself is loaded and saved as the rule, 0 for 储值时积分 and 1 for 消费时积分.
        storedValueRuleCombo->clear();
        storedValueRuleCombo->addItems({QStringLiteral("储值时积分"), QStringLiteral("消费时积分")});
        itemsTab->setCurrentIndex(0);
        loadSettings();
        itemPointsEdit->setText(QStringLiteral("1"));
        searchEdit->clear();
        buildTree();
    }
    try {
        // Done at every call, so each opening of the page starts from the full goods list, even
        // after a search.
        OstrelDMForm->ADODS_spxm.clearFilter();
        OstrelDMForm->ADODS_spxm.open();
        OstrelDMForm->ADODS_jfsp.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void PointsPage::loadSettings()
{
    qv::points::PointsSettings s;
    try {
        s = qv::points::loadPointsSettings(mainDb());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        // When loading fails the boxes keep what they had; the defaults in s are not shown as if
        // they were stored settings.
        return;
    }
    goodsPointsCheck->setChecked(s.enabled);
    referralCheck->setChecked(s.referral);
    referralPointsEdit->setText(QString::number(s.referralPoints));
    amountPerPointEdit->setAmount(s.base);
    goodsThresholdEdit->setAmount(s.threshold);
    // Forces a stored rule into the two choices: 3 becomes 1 and -1 becomes 0.
    storedValueRuleCombo->setCurrentIndex(qBound(0, s.rule, 1));
}

void PointsPage::buildTree()
{
    // Clearing deletes the old nodes. The remembered choice is held as strings and not as a node
    // pointer, so it outlives them.
    itemsTree->clear();
    auto* root = new QTreeWidgetItem(itemsTree, {QStringLiteral("全部商品")});
    root->setData(0, KindRole, RootNode);
    try {
        // The whole tree is fetched before the first pass of the loop, so a failed query leaves
        // just the root node.
        for (const qv::points::TreeCategory& c : qv::points::goodsTree(mainDb())) {
            auto* cat = new QTreeWidgetItem(root, {c.name});
            cat->setData(0, KindRole, CategoryNode);
            for (const qv::points::TreeItem& i : c.items) {
                auto* item = new QTreeWidgetItem(cat, {i.label});
                item->setData(0, KindRole, ItemNode);
                // Code and name are stored beside the label, so a click need not take apart text
                // in which the name may itself hold a colon or a price.
                item->setData(0, CodeRole, i.code);
                item->setData(0, NameRole, i.name);
            }
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    root->setExpanded(true);
}

void PointsPage::SaveClick()
{
    qv::points::SettingsInput in;
    in.enabled = goodsPointsCheck->isChecked();
    // Amounts and points are passed as typed; reading and checking them is the job of
    // savePointsSettings.
    in.base = amountPerPointEdit->text();
    in.referral = referralCheck->isChecked();
    in.referralPoints = referralPointsEdit->text();
    in.threshold = goodsThresholdEdit->text();
    in.rule = storedValueRuleCombo->currentIndex();
    try {
        const qv::points::Outcome r = qv::points::savePointsSettings(mainDb(), in);
        // Once the base has passed, an empty reward box shows the 0 it was read as.
        if ((r.ok() || r.field != QLatin1String("base")) && qv::trimmed(referralPointsEdit->text()).isEmpty())
            referralPointsEdit->setText(QStringLiteral("0"));
        // The outcome chooses between a warning and an error box. Focus follows its field:
        // "reward" and "threshold" have their own boxes, and anything else goes to the amount per
        // point.
        if (!r.ok()) {
            r.warning ? qv::ui::showWarning(r.message) : qv::ui::showError(r.message);
            (r.field == QLatin1String("reward") ? static_cast<QWidget*>(referralPointsEdit)
             : r.field == QLatin1String("threshold") ? static_cast<QWidget*>(goodsThresholdEdit) : static_cast<QWidget*>(amountPerPointEdit))->setFocus();
            return;
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // Reached only after a successful save, as the refusal and error paths return earlier.
    qv::ui::showWarning(QStringLiteral("信息保存成功！"));
}

void PointsPage::SearchClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_spxm;
    // The text is trimmed first, so a box holding only blanks brings back the whole list.
    // Otherwise a row stays if its name or its code contains the text: 01 finds the code A01 as
    // well as a name with 01 in it.
    const QString t = qv::trimmed(searchEdit->text());
    if (t.isEmpty()) ds.clearFilter();
    else ds.setFilter(qv::RowFilter::contains(QStringLiteral("商品名称"), t) || qv::RowFilter::contains(QStringLiteral("商品编号"), t));
}

void PointsPage::itemChosen()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_spxm;
    // Without a row, as after a search that finds nothing, the earlier choice is kept.
    if (!ds.isOpen() || ds.isEmpty()) return;
    // Code and name are copied out of the row, so a later filter or move in the grid does not
    // change what will be added.
    m_code = ds.text(QStringLiteral("商品编号"));
    m_name = ds.text(QStringLiteral("商品名称"));
}

void PointsPage::nodeClicked(QTreeWidgetItem* node)
{
    if (!node) return;
    // Decides by the stored kind and not by depth or label, so a category named like an item is
    // still a category.
    switch (node->data(0, KindRole).toInt()) {
    case ItemNode:
        m_code = node->data(0, CodeRole).toString();
        m_name = node->data(0, NameRole).toString();
        break;
    case CategoryNode:
        // A category without items clears the choice; the root and other categories keep it.
        if (node->childCount() == 0) {
            m_code.clear();
            m_name.clear();
        }
        break;
    default:
        break;
    }
}

void PointsPage::nodeDoubleClicked(QTreeWidgetItem* node)
{
    // Double-clicking the root or a category adds nothing; an earlier choice is not added by
    // accident.
    if (!node || node->data(0, KindRole).toInt() != ItemNode) return;
    nodeClicked(node);
    AddClick();
}

void PointsPage::AddClick()
{
    try {
        // Takes the remembered choice, which may come from the grid or the tree, whichever was
        // used last. It can be empty when nothing has been picked; the rule gets it as it is and
        // answers through the outcome.
        const qv::points::Outcome r = qv::points::addSpecialGoods(mainDb(), m_code, m_name, itemPointsEdit->text());
        if (!r.ok()) {
            r.warning ? qv::ui::showWarning(r.message) : qv::ui::showError(r.message);
            // An outcome without a field is not about the points box, so the focus stays where it
            // is.
            if (!r.field.isEmpty()) itemPointsEdit->setFocus();
            return;
        }
        OstrelDMForm->ADODS_jfsp.open();
        // Goes to the end of the chosen list after it has been opened again.
        OstrelDMForm->ADODS_jfsp.last();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void PointsPage::DeleteClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jfsp;
    // Passes the list to the shared delete helper, which works on its current row; the choice
    // remembered for adding plays no part.
    qv::ui::deleteCurrentRow(ds);
}
