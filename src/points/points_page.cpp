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
enum NodeRole { CodeRole = Qt::UserRole + 1, NameRole, KindRole };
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
    CheckBox1 = new QCheckBox(QStringLiteral("启用消费商品积分"), normal);
    CurrencyEdit1 = new AmountEdit(normal);
    CurrencyEdit2 = new AmountEdit(normal);
    ComboBox1 = new QComboBox(normal);
    CheckBox2 = new QCheckBox(QStringLiteral("每推荐一名会员一次性奖励"), normal);
    Edit1 = new QLineEdit(normal);
    qv::ui::installKeyFilter(Edit1, qv::ui::KeyFilter::Whole);
    Edit1->setAlignment(Qt::AlignRight);
    for (QWidget* w : {static_cast<QWidget*>(CurrencyEdit1), static_cast<QWidget*>(CurrencyEdit2), static_cast<QWidget*>(Edit1)}) w->setFixedWidth(90);
    CurrencyEdit1->setAccessibleName(QStringLiteral("每消费…元积一分"));
    CurrencyEdit2->setAccessibleName(QStringLiteral("会员消费商品累计…元开始积分"));
    Edit1->setAccessibleName(QStringLiteral("推荐奖励分数"));
    BitBtnSave = button(QStringLiteral("保存"), normal);

    auto* r1 = new QHBoxLayout;
    r1->addWidget(CheckBox1);
    r1->addSpacing(40);
    auto* l1 = new QLabel(QStringLiteral("每消费"), normal);
    l1->setBuddy(CurrencyEdit1);
    r1->addWidget(l1);
    r1->addWidget(CurrencyEdit1);
    r1->addWidget(new QLabel(QStringLiteral("元积一分"), normal));
    r1->addStretch();
    ng->addLayout(r1, 0, 0);
    auto* r2 = new QHBoxLayout;
    auto* l2 = new QLabel(QStringLiteral("会员消费商品累计"), normal);
    l2->setBuddy(CurrencyEdit2);
    r2->addWidget(l2);
    r2->addWidget(CurrencyEdit2);
    r2->addWidget(new QLabel(QStringLiteral("元开始积分"), normal));
    r2->addSpacing(40);
    r2->addWidget(qv::ui::captionFor(ComboBox1, QStringLiteral("储值卡积分规则："), normal));
    r2->addWidget(ComboBox1);
    r2->addStretch();
    ng->addLayout(r2, 1, 0);
    auto* r3 = new QHBoxLayout;
    r3->addWidget(CheckBox2);
    r3->addWidget(Edit1);
    r3->addWidget(new QLabel(QStringLiteral("分"), normal));
    r3->addStretch();
    r3->addWidget(BitBtnSave);
    ng->addLayout(r3, 2, 0);
    col->addWidget(normal);

    auto* special = new QGroupBox(QStringLiteral("特殊积分商品（已选的商品按消费的件数积分）"), this);
    auto* sl = new QVBoxLayout(special);
    auto* lists = new QHBoxLayout;
    auto* all = new QGroupBox(QStringLiteral("所有商品"), special);
    auto* al = new QVBoxLayout(all);
    PageControl2 = new QTabWidget(all);
    auto* listTab = new QWidget(PageControl2);
    auto* ll = new QVBoxLayout(listTab);
    DBGridItems = new DataGrid(listTab);
    DBGridItems->setAccessibleName(QStringLiteral("商品项目（清单）"));
    DBGridItems->setDataSet(&OstrelDMForm->ADODS_spxm);
    DBGridItems->setTitlesCentred(true);
    ll->addWidget(DBGridItems, 1);
    auto* search = new QHBoxLayout;
    EditSearch = new QLineEdit(listTab);
    BtnSearch = button(QStringLiteral("查找"), listTab);
    EditSearch->setMinimumWidth(120);
    search->addWidget(qv::ui::captionFor(EditSearch, QStringLiteral("商品名称或编号："), listTab));
    search->addWidget(EditSearch, 1);
    search->addWidget(BtnSearch);
    ll->addLayout(search);
    PageControl2->addTab(listTab, QStringLiteral("商品项目（清单）"));
    TreeView1 = new QTreeWidget(PageControl2);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("商品项目（列表）"));
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageControl2->addTab(TreeView1, QStringLiteral("商品项目（列表）"));
    al->addWidget(PageControl2);
    lists->addWidget(all, 1);

    auto* chosen = new QGroupBox(QStringLiteral("已选商品"), special);
    auto* cl = new QVBoxLayout(chosen);
    DBGridChosen = new DataGrid(chosen);
    DBGridChosen->setAccessibleName(QStringLiteral("已选商品"));
    DBGridChosen->setDataSet(&OstrelDMForm->ADODS_jfsp);
    DBGridChosen->setTitlesCentred(true);
    DBGridChosen->setHiddenColumns({QStringLiteral("编号")});
    cl->addWidget(DBGridChosen);
    lists->addWidget(chosen, 1);
    sl->addLayout(lists, 1);

    auto* bottom = new QHBoxLayout;
    EditPoints = new QLineEdit(special);
    EditPoints->setFixedWidth(70);
    EditPoints->setAlignment(Qt::AlignRight);
    qv::ui::installKeyFilter(EditPoints, qv::ui::KeyFilter::Whole);
    EditPoints->setAccessibleName(QStringLiteral("消费一件积…分"));
    auto* lp = new QLabel(QStringLiteral("消费一件积"), special);
    lp->setBuddy(EditPoints);
    bottom->addWidget(lp);
    bottom->addWidget(EditPoints);
    bottom->addWidget(new QLabel(QStringLiteral("分"), special));
    bottom->addStretch();
    BtnAdd = button(QStringLiteral("增加"), special);
    BtnDelete = button(QStringLiteral("删除"), special);
    bottom->addWidget(BtnAdd);
    bottom->addWidget(BtnDelete);
    sl->addLayout(bottom);
    col->addWidget(special, 1);
    qv::ui::registerInputMethodField(EditSearch);

    connect(BitBtnSave, &QPushButton::clicked, this, &PointsPage::SaveClick);
    connect(BtnSearch, &QPushButton::clicked, this, &PointsPage::SearchClick);
    connect(BtnAdd, &QPushButton::clicked, this, &PointsPage::AddClick);
    connect(BtnDelete, &QPushButton::clicked, this, &PointsPage::DeleteClick);
    connect(DBGridItems, &DataGrid::cellClicked, this, [this] { ItemsGridClick(); });
    connect(DBGridItems, &DataGrid::rowDoubleClicked, this, [this] { ItemsGridClick(); AddClick(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { TreeClick(n); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* n) { TreeDoubleClick(n); });
}

void PointsPage::openLists()
{
    if (!m_created) {
        // Creation of the main window: rule list, first sub-page, settings, quantity "1", empty
        // search, and the goods tree.
        m_created = true;
        ComboBox1->clear();
        ComboBox1->addItems({QStringLiteral("储值时积分"), QStringLiteral("消费时积分")});
        PageControl2->setCurrentIndex(0);
        loadSettings();
        EditPoints->setText(QStringLiteral("1"));
        EditSearch->clear();
        buildTree();
    }
    try {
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
        return;
    }
    CheckBox1->setChecked(s.enabled);
    CheckBox2->setChecked(s.referral);
    Edit1->setText(QString::number(s.referralPoints));
    CurrencyEdit1->setAmount(s.base);
    CurrencyEdit2->setAmount(s.threshold);
    ComboBox1->setCurrentIndex(qBound(0, s.rule, 1));
}

void PointsPage::buildTree()
{
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("全部商品")});
    root->setData(0, KindRole, RootNode);
    try {
        for (const qv::points::TreeCategory& c : qv::points::goodsTree(mainDb())) {
            auto* cat = new QTreeWidgetItem(root, {c.name});
            cat->setData(0, KindRole, CategoryNode);
            for (const qv::points::TreeItem& i : c.items) {
                auto* item = new QTreeWidgetItem(cat, {i.label});
                item->setData(0, KindRole, ItemNode);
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
    in.enabled = CheckBox1->isChecked();
    in.base = CurrencyEdit1->text();
    in.referral = CheckBox2->isChecked();
    in.referralPoints = Edit1->text();
    in.threshold = CurrencyEdit2->text();
    in.rule = ComboBox1->currentIndex();
    try {
        const qv::points::Outcome r = qv::points::savePointsSettings(mainDb(), in);
        // Once the base has passed, an empty reward box shows the 0 it was read as.
        if ((r.ok() || r.field != QLatin1String("base")) && qv::trimmed(Edit1->text()).isEmpty())
            Edit1->setText(QStringLiteral("0"));
        if (!r.ok()) {
            r.warning ? qv::ui::showWarning(r.message) : qv::ui::showError(r.message);
            (r.field == QLatin1String("reward") ? static_cast<QWidget*>(Edit1)
             : r.field == QLatin1String("threshold") ? static_cast<QWidget*>(CurrencyEdit2) : static_cast<QWidget*>(CurrencyEdit1))->setFocus();
            return;
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    qv::ui::showWarning(QStringLiteral("信息保存成功！"));
}

void PointsPage::SearchClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_spxm;
    const QString t = qv::trimmed(EditSearch->text());
    if (t.isEmpty()) ds.clearFilter();
    else ds.setFilter(qv::RowFilter::contains(QStringLiteral("商品名称"), t) || qv::RowFilter::contains(QStringLiteral("商品编号"), t));
}

void PointsPage::ItemsGridClick()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_spxm;
    if (!ds.isOpen() || ds.isEmpty()) return;
    m_code = ds.text(QStringLiteral("商品编号"));
    m_name = ds.text(QStringLiteral("商品名称"));
}

void PointsPage::TreeClick(QTreeWidgetItem* node)
{
    if (!node) return;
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

void PointsPage::TreeDoubleClick(QTreeWidgetItem* node)
{
    if (!node || node->data(0, KindRole).toInt() != ItemNode) return;
    TreeClick(node);
    AddClick();
}

void PointsPage::AddClick()
{
    try {
        const qv::points::Outcome r = qv::points::addSpecialGoods(mainDb(), m_code, m_name, EditPoints->text());
        if (!r.ok()) {
            r.warning ? qv::ui::showWarning(r.message) : qv::ui::showError(r.message);
            if (!r.field.isEmpty()) EditPoints->setFocus();
            return;
        }
        OstrelDMForm->ADODS_jfsp.open();
        OstrelDMForm->ADODS_jfsp.last();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void PointsPage::DeleteClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jfsp;
    qv::ui::deleteCurrentRow(ds);
}
