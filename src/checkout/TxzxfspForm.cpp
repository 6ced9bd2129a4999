/*
 * Lets the user pick goods for a bill from a filterable list or a category tree, and shows the
 * lines chosen so far. A mouse press on a row or node sets the current choice with its price and
 * rate. The add button or a double click then appends that choice to the work table, while a right
 * press goes to the custom-price window instead. Both ways update the running totals, pass the
 * amount to the bill window, reload the lines and end with the employee split. browse is the entry
 * point, because it supplies the bill, its rates and the starting totals.
 */
#include "checkout/TxzxfspForm.h"

#include "checkout/TygtcForm.h"
#include "checkout/TzdydjForm.h"
#include "checkout/TzjhyxfForm.h"
#include "checkout/bill_lines.h"
#include "checkout/commissions.h"
#include "checkout/goods_browser.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "points/goods_tree.h"
#include "widgets/data_grid.h"
#include "widgets/input_conventions.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TxzxfspForm* xzxfspForm = nullptr;

using namespace qv::bill;

namespace {
// An empty quantity box is set to "1" when it loses the focus.
class QuantityFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusOut) {
            // The cast is unchecked, so this filter may only be installed on a QLineEdit.
            auto* e = static_cast<QLineEdit*>(obj);
            if (qv::trimmed(e->text()).isEmpty()) e->setText(QStringLiteral("1"));
        }
        // False lets the box handle the focus loss itself as well, for example to emit
        // editingFinished.
        return false;
    }
};

// Builds a box for display only: NoFocus on top of read-only keeps it out of the Tab order and
// stops a click from putting the cursor in it.
QLineEdit* totalEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(120);
    e->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-weight: bold;"));
    return e;
}
} // namespace

// Both grids are bound here to data sets of the shared data module, so OstrelDMForm must exist
// before this window is constructed.
TxzxfspForm::TxzxfspForm(QWidget* parent) : QvDialog(QStringLiteral("选择消费商品"), parent)
{
    setObjectName(QStringLiteral("xzxfspForm"));
    TOstrelDMForm* dm = OstrelDMForm;
    auto* col = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("在商品列表中点击鼠标右键修改单价"), this);
    hint->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    col->addWidget(hint);

    auto* body = new QHBoxLayout;
    auto* list = new QGroupBox(QStringLiteral("项目清单"), this);
    auto* ll = new QVBoxLayout(list);
    itemsTab = new QTabWidget(list);
    auto* flat = new QWidget(itemsTab);
    auto* fl = new QVBoxLayout(flat);
    auto* fr = new QHBoxLayout;
    filterEdit = new QLineEdit(flat);
    qv::ui::registerInputMethodField(filterEdit);
    fr->addWidget(qv::ui::captionFor(filterEdit, QStringLiteral("商品编号或名称："), flat));
    fr->addWidget(filterEdit, 1);
    fl->addLayout(fr);
    goodsGrid = new DataGrid(QStringLiteral("消费项目（清单）"), &dm->ADODS_xzxfsp, {}, flat);
    goodsGrid->horizontalHeader()->setStretchLastSection(true);
    goodsGrid->setMinimumSize(420, 300);
    fl->addWidget(goodsGrid, 1);
    itemsTab->addTab(flat, QStringLiteral("消费项目（清单）"));
    goodsTree = new QTreeWidget(itemsTab);
    goodsTree->setHeaderHidden(true);
    goodsTree->setAccessibleName(QStringLiteral("消费项目（列表）"));
    goodsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    itemsTab->addTab(goodsTree, QStringLiteral("消费项目（列表）"));
    ll->addWidget(itemsTab, 1);
    auto* qr = new QHBoxLayout;
    quantityEdit = new QLineEdit(list);
    quantityEdit->setAlignment(Qt::AlignRight);
    quantityEdit->setMaximumWidth(100);
    qv::ui::installKeyFilter(quantityEdit, qv::ui::KeyFilter::Decimal);
    // The filter object is a child of the box it watches, so the two are destroyed together and
    // nothing has to keep a pointer to it.
    quantityEdit->installEventFilter(new QuantityFocus(quantityEdit));
    qr->addWidget(qv::ui::captionFor(quantityEdit, QStringLiteral("消费数目："), list));
    qr->addWidget(quantityEdit);
    qr->addStretch();
    addButton = new QPushButton(QStringLiteral("增加"), list);
    // Without this, QDialog could make the button its default and press it when Enter is typed in
    // an edit field.
    addButton->setAutoDefault(false);
    qr->addWidget(addButton);
    ll->addLayout(qr);
    body->addWidget(list, 1);

    auto* chosen = new QGroupBox(QStringLiteral("已选商品"), this);
    auto* cl = new QVBoxLayout(chosen);
    chosenGrid = new DataGrid(QStringLiteral("已选商品"), &dm->ADODS_tmpxfsp, {QStringLiteral("编号"), QStringLiteral("商品编号")}, chosen);
    chosenGrid->horizontalHeader()->setStretchLastSection(true);
    chosenGrid->setMinimumSize(420, 300);
    cl->addWidget(chosenGrid, 1);
    auto* tr = new QHBoxLayout;
    quantityTotalEdit = totalEdit(chosen);
    amountTotalEdit = totalEdit(chosen);
    tr->addWidget(qv::ui::captionFor(quantityTotalEdit, QStringLiteral("数量合计："), chosen));
    tr->addWidget(quantityTotalEdit);
    tr->addWidget(qv::ui::captionFor(amountTotalEdit, QStringLiteral("金额合计："), chosen));
    tr->addWidget(amountTotalEdit);
    tr->addStretch();
    deleteButton = new QPushButton(QStringLiteral("删除"), chosen);
    returnButton = new QPushButton(QStringLiteral("返回"), chosen);
    for (QPushButton* b : {deleteButton, returnButton}) {
        b->setAutoDefault(false);
        tr->addWidget(b);
    }
    cl->addLayout(tr);
    body->addWidget(chosen, 1);
    col->addLayout(body, 1);

    // Item views receive mouse events on their viewport, so the filter has to sit there; installed
    // on the grid or tree itself it would miss the presses.
    goodsGrid->viewport()->installEventFilter(this);
    goodsTree->viewport()->installEventFilter(this);
    connect(filterEdit, &QLineEdit::textChanged, this, &TxzxfspForm::filterChanged);
    // With the mouse, the first press of the double click has already gone through eventFilter and
    // set m_choice, so addClicked finds the row that was hit.
    connect(goodsGrid, &DataGrid::rowDoubleClicked, this, &TxzxfspForm::addClicked);
    // A node with children only expands or collapses on a double click and adds nothing.
    connect(goodsTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* n) {
        if (n && n->childCount() == 0) addClicked();
    });
    connect(addButton, &QPushButton::clicked, this, &TxzxfspForm::addClicked);
    connect(deleteButton, &QPushButton::clicked, this, &TxzxfspForm::deleteClicked);
    connect(returnButton, &QPushButton::clicked, this, &QDialog::accept);
    // This size where the screen has room; on a small screen both grids give up some width.
    setPreferredSize(col->totalSizeHint());
    // The minimum widths are lowered only after totalSizeHint was taken above. At that point the
    // 420 minimums still count towards the preferred size; lowering them first would make the
    // window open narrower.
    goodsGrid->setMinimumWidth(300);
    chosenGrid->setMinimumWidth(300);
    finishSetup(false);
}

// Turns presses on the two viewports into choices. A right press is consumed once handled, so the
// view does not act on it too; a left press is passed on, so the view can still select and move
// its current item.
bool TxzxfspForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (watched == goodsGrid->viewport()) {
            const QModelIndex i = goodsGrid->indexAt(me->position().toPoint());
            if (i.isValid()) {
                // The grid's row number serves as the record number. The cursor has to move before
                // rowPressed, which reads the current record, and the view itself sees this press
                // only afterwards, if at all.
                OstrelDMForm->ADODS_xzxfsp.setRecNo(i.row());
                rowPressed(me->button());
                return me->button() == Qt::RightButton;
            }
        } else if (watched == goodsTree->viewport()) {
            nodePressed(goodsTree->itemAt(me->position().toPoint()), me->button());
            return me->button() == Qt::RightButton;
        }
    }
    return QvDialog::eventFilter(watched, event);
}

void TxzxfspForm::browse(TzjhyxfForm* bill)
{
    m_bill = bill;
    m_rates = bill->rates();
    m_choice = Choice();
    // Clearing a non-empty box emits textChanged, so filterChanged drops the old filter before the
    // goods are opened. If the box is already empty no signal comes, but done has cleared the
    // filter by then.
    filterEdit->clear();
    try {
        OstrelDMForm->ADODS_xzxfsp.close();
        OstrelDMForm->ADODS_xzxfsp.open();
        buildTree();
        // The totals start from the lines already in the work table, so goods added before this
        // opening are counted. From here on addToTotals only applies differences.
        const LineTotals t = workTotals(mainDb());
        m_quantityTotal = t.quantity;
        m_amountTotal = t.amount;
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        // The browser is not shown when the goods or the totals cannot be read.
        return;
    }
    goodsGrid->resizeColumnsToContents();
    quantityTotalEdit->setText(qv::money2(m_quantityTotal));
    amountTotalEdit->setText(qv::money2(m_amountTotal));
    quantityEdit->setText(QStringLiteral("1.00"));
    itemsTab->setCurrentIndex(0);
    reloadChosen();
    showModal();
}

// QDialog's accept and reject both end here, so the filter and the open goods list do not outlast
// the window, whichever way it is closed.
void TxzxfspForm::done(int r)
{
    OstrelDMForm->ADODS_xzxfsp.clearFilter();
    OstrelDMForm->ADODS_xzxfsp.close();
    QvDialog::done(r);
}

// A node keeps nothing but its text. nodePressed gets code, name and price back by handing that
// text to treeChoice, so a change to the label format has to be matched there.
void TxzxfspForm::buildTree()
{
    goodsTree->clear();
    auto* root = new QTreeWidgetItem(goodsTree, {QStringLiteral("全部商品")});
    for (const qv::points::TreeCategory& c : qv::points::goodsTree(mainDb())) {
        auto* cat = new QTreeWidgetItem(root, {c.name});
        for (const qv::points::TreeItem& i : c.items) new QTreeWidgetItem(cat, {i.label});
    }
    root->setExpanded(true);
}

// The rows are reloaded through the bill window; before the first browse there is no bill, and
// only the column widths are fitted.
void TxzxfspForm::reloadChosen()
{
    // The bill window's lines grid and this one show the same work table.
    if (m_bill) m_bill->reloadLines();
    chosenGrid->resizeColumnsToContents();
}

// The old filter goes first, so blank or space-only text shows all goods again.
void TxzxfspForm::filterChanged()
{
    qv::DataSet& goods = OstrelDMForm->ADODS_xzxfsp;
    goods.clearFilter();
    const QString text = qv::trimmed(filterEdit->text());
    if (!text.isEmpty())
        goods.setFilter(qv::RowFilter::contains(QStringLiteral("商品名称"), text) || qv::RowFilter::contains(QStringLiteral("编号"), text));
}

// Sets the choice with the rate that itemRate works out from the bill's rates. A list row brings
// its own minimum rate; for a tree node knownMinimum is false and the minimum comes from the item
// record, or is 0 if the item is not found.
void TxzxfspForm::choose(const QString& code, const QString& name, double price, double minimumRate, bool knownMinimum)
{
    try {
        const auto item = findItem(mainDb(), code);
        const double minimum = knownMinimum ? minimumRate : (item ? item->minimumRate : 0);
        m_choice = {code, name, price, itemRate(m_rates, item, minimum)};
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

// Reads the current record, so the caller must have moved the cursor to the pressed row first.
void TxzxfspForm::rowPressed(Qt::MouseButton button)
{
    const qv::DataSet& goods = OstrelDMForm->ADODS_xzxfsp;
    if (!goods.isOpen() || goods.isEmpty()) return;
    choose(goods.text(QStringLiteral("编号")), goods.text(QStringLiteral("商品名称")), goods.toDouble(QStringLiteral("单价")),
           goods.toDouble(QStringLiteral("最低折扣")), true);
    if (button == Qt::RightButton) customPrice();
}

void TxzxfspForm::nodePressed(QTreeWidgetItem* node, Qt::MouseButton button)
{
    // The choice is emptied before anything is checked, so after a press on blank space or on a
    // node that treeChoice does not accept, addClicked has nothing to add.
    m_choice = Choice();
    if (!node) return;
    const auto c = treeChoice(node->text(0), node->childCount() > 0);
    if (!c) return;
    choose(c->code, c->name, c->price, 0, false);
    if (button == Qt::RightButton) customPrice();
}

// Moves the totals by a difference, which is negative for a deleted line: from 3 pieces and 30.00,
// removing 1 piece of 10.00 leaves 2 and 20.00. The members keep the plain sums; only the
// displayed text goes through money2.
void TxzxfspForm::addToTotals(double quantity, double amount)
{
    m_quantityTotal += quantity;
    m_amountTotal += amount;
    quantityTotalEdit->setText(qv::money2(m_quantityTotal));
    amountTotalEdit->setText(qv::money2(m_amountTotal));
    if (m_bill) m_bill->followBrowserTotal(m_amountTotal);
}

void TxzxfspForm::addClicked()
{
    if (!m_choice.chosen()) return;
    const QuantityRead q = readQuantity(quantityEdit->text(), QStringLiteral("消费数目"), EmptyQuantity::RefuseOrZero,
                                        QStringLiteral("消费数目不能为空或零！"));
    if (q.refusal) {
        qv::ui::showRefusal(*q.refusal, {{QStringLiteral("quantity"), quantityEdit}});
        return;
    }
    AddedLine added;
    try {
        // The empty last argument means no unit price of its own; the custom-price window passes
        // one there.
        added = appendLine(mainDb(), {m_choice.code, m_choice.name, m_choice.price, m_choice.rate, *q.quantity, std::nullopt});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // For example, 2 pieces at 50.00 with rate 0.9 add 90.00.
    addToTotals(*q.quantity, *q.quantity * m_choice.price * m_choice.rate);
    reloadChosen();
    // The split comes last because it needs the mark of the line just written. Its result is not
    // used: the line stays on the bill even if the split is closed unconfirmed.
    ygtcForm->openSplitForItem(m_choice.code, m_choice.name, m_choice.price, qv::trimmed(quantityEdit->text()), added.mark,
                               qv::commissions::GoodsBrowser);
}

void TxzxfspForm::customPrice()
{
    if (!m_choice.chosen()) return;
    // The custom-price window appends the line itself, so only the totals, the reload and the
    // split remain to be done here.
    const auto added = zdydjForm->price(m_choice.code, m_choice.name, m_choice.price, m_choice.rate);
    if (!added) return;
    addToTotals(added->quantity, added->quantity * added->rate * m_choice.price);
    reloadChosen();
    ygtcForm->openSplitForItem(m_choice.code, m_choice.name, m_choice.price, added->quantityText, added->mark,
                               qv::commissions::CustomPrice);
}

void TxzxfspForm::deleteClicked()
{
    qv::DataSet& lines = OstrelDMForm->ADODS_tmpxfsp;
    if (!lines.isOpen() || lines.isEmpty()) return;
    if (!qv::ui::confirmDelete()) return;
    try {
        const RemovedLine r = removeLine(mainDb(), lines.toInt(QStringLiteral("编号")));
        // The totals drop by what removeLine reports as taken out, and stay as they are if the
        // line was no longer there.
        if (r.found) addToTotals(-r.quantity, -r.amount);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    // Runs after a database error too, so that the grid is read again from the table.
    reloadChosen();
}
