/*
 * Runs the goods part of a bill or return, together with the password check that starts one and
 * the group that shows the member. Goods come in by exact code or from the search panel, and both
 * ways end in addLine, which prices and stores the line, moves the running total and signals the
 * window. The grids show shared datasets of OstrelDMForm, while lines are written through
 * mainDb(), so reloadLines must follow each write. A window calls setRates before lines are added,
 * because addLine prices with the rates held then.
 */
#include "checkout/goods_search_panel_ui.h"

#include "checkout/bill_lines.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/card_services_ui.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"
#include "widgets/input_conventions.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv::bill;

namespace {

QToolButton* flatButton(const QString& caption, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(caption);
    b->setAccessibleName(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

QString totalText(double total) { return total == 0 ? QStringLiteral("0.00元") : qv::shortNumber(total) + QStringLiteral("元"); }

} // namespace

// The empty member is handled first, so verifyMemberPassword is asked only about a loaded card. A
// database error returns before the last check, because confirmed is still false then and would
// also bring up the wrong-password warning.
bool qv::ui::currentMemberConfirmed(const QString& noMemberMessage)
{
    const qv::CurrentMember& m = qv::currentMember();
    if (m.isEmpty()) {
        showWarning(noMemberMessage);
        return false;
    }
    bool confirmed = false;
    try {
        confirmed = verifyMemberPassword(m.card(), m.name());
    } catch (const DbError& e) {
        // The member could not be read: the error, not a wrong password.
        showError(e.text());
        return false;
    }
    if (!confirmed) showWarning(QStringLiteral("密码错误，请重新输入！"));
    return confirmed;
}

// The table ties each label member to its caption, so one loop creates the label, stores it
// through the pointer and places it. Each row holds three caption and label pairs: the fifth field
// has i = 4, which gives row 1 and columns 2 and 3.
BillMemberGroup::BillMemberGroup(const QString& levelCaption, QWidget* parent) : QGroupBox(QStringLiteral("会员信息"), parent)
{
    auto* mg = new QGridLayout(this);
    struct Field {
        QLabel** label;
        QString caption;
    };
    const Field fields[] = {{&cardLabel, QStringLiteral("会员卡号：")},   {&nameLabel, QStringLiteral("会员姓名：")},
                            {&levelLabel, levelCaption},                  {&pointsLabel, QStringLiteral("会员积分：")},
                            {&discountLabel, QStringLiteral("会员折扣：")}, {&balanceLabel, QStringLiteral("卡内余额：")}};
    int i = 0;
    for (const Field& f : fields) {
        auto* l = new QLabel(this);
        l->setStyleSheet(i < 2 ? QStringLiteral("color: rgb(255,0,0); font-weight: bold;") : QStringLiteral("color: rgb(0,0,255); font-weight: bold;"));
        l->setMinimumWidth(110);
        *f.label = l;
        mg->addWidget(qv::ui::captionFor(l, f.caption, this), i / 3, (i % 3) * 2, Qt::AlignRight);
        mg->addWidget(l, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
}

// This class does not connect to CurrentMember::changed(), so the labels show the values of the
// last call. With no member the points and balance are blank, but the discount is still written
// from productRate.
void BillMemberGroup::showCurrentMember(double productRate)
{
    const qv::CurrentMember& m = qv::currentMember();
    cardLabel->setText(m.card());
    nameLabel->setText(m.name());
    levelLabel->setText(m.level());
    pointsLabel->setText(m.pointsText());
    balanceLabel->setText(m.balanceText());
    discountLabel->setText(qv::shortNumber(productRate) + QStringLiteral("折"));
}

// The lines grid and the search panel are two pages of one stack, so showing one hides the other.
// Searching and hiding therefore only switch the current page.
GoodsSearchPanel::GoodsSearchPanel(const QString& title, const QString& linesTitle, const QString& quantityCaption, bool withBrowse,
                                   QWidget* parent)
    : QGroupBox(title, parent), m_quantityCaption(quantityCaption)
{
    TOstrelDMForm* dm = OstrelDMForm;
    auto* il = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    goodsEdit = new QLineEdit(this);
    qv::ui::registerInputMethodField(goodsEdit);
    searchRow->addWidget(qv::ui::captionFor(goodsEdit, QStringLiteral("请输入商品编码或名称"), this));
    searchRow->addWidget(goodsEdit, 1);
    findButton = flatButton(QStringLiteral("查找"), QStyle::SP_FileDialogContentsView, this);
    searchRow->addWidget(findButton);
    if (withBrowse) {
        browseButton = flatButton(QStringLiteral("浏览"), QStyle::SP_DirOpenIcon, this);
        searchRow->addWidget(browseButton);
    }
    deleteButton = flatButton(QStringLiteral("删除"), QStyle::SP_TrashIcon, this);
    searchRow->addWidget(deleteButton);
    il->addLayout(searchRow);

    m_stack = new QStackedWidget(this);
    linesGrid = new DataGrid(linesTitle, &dm->ADODS_tmpxfsp, {QStringLiteral("编号")}, m_stack);
    linesGrid->horizontalHeader()->setStretchLastSection(true);
    linesGrid->setMinimumSize(680, 220);
    m_stack->addWidget(linesGrid);

    searchPanel = new QWidget(m_stack);
    auto* sp = new QVBoxLayout(searchPanel);
    sp->setContentsMargins(0, 0, 0, 0);
    searchGrid = new DataGrid(QStringLiteral("商品列表"), &dm->ADODS_spxx1, {}, searchPanel);
    searchGrid->horizontalHeader()->setStretchLastSection(true);
    sp->addWidget(searchGrid, 1);
    auto* qr = new QHBoxLayout;
    quantityEdit = new QLineEdit(searchPanel);
    quantityEdit->setAlignment(Qt::AlignRight);
    quantityEdit->setMaximumWidth(120);
    qv::ui::installKeyFilter(quantityEdit, qv::ui::KeyFilter::SignedDecimal);
    qr->addWidget(qv::ui::captionFor(quantityEdit, quantityCaption + QStringLiteral("："), searchPanel));
    qr->addWidget(quantityEdit);
    qr->addStretch();
    searchOkButton = new QPushButton(QStringLiteral("确定"), searchPanel);
    searchExitButton = new QPushButton(QStringLiteral("退出"), searchPanel);
    for (QPushButton* b : {searchOkButton, searchExitButton}) {
        // In a QDialog an auto-default button can be pressed by Enter, which the two line edits
        // already handle through returnPressed.
        b->setAutoDefault(false);
        qr->addWidget(b);
    }
    sp->addLayout(qr);
    m_stack->addWidget(searchPanel);
    il->addWidget(m_stack, 1);

    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalLabel = new QLabel(this);
    totalLabel->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-weight: bold;"));
    totalLabel->setMinimumWidth(110);
    totalRow->addWidget(qv::ui::captionFor(totalLabel, QStringLiteral("商品金额合计："), this));
    totalRow->addWidget(totalLabel);
    il->addLayout(totalRow);

    connect(findButton, &QToolButton::clicked, this, &GoodsSearchPanel::findClicked);
    connect(deleteButton, &QToolButton::clicked, this, &GoodsSearchPanel::deleteClicked);
    connect(searchOkButton, &QPushButton::clicked, this, &GoodsSearchPanel::searchOkClicked);
    connect(goodsEdit, &QLineEdit::returnPressed, this, &GoodsSearchPanel::codeEntered);
    connect(quantityEdit, &QLineEdit::returnPressed, this, &GoodsSearchPanel::searchOkClicked);
    connect(searchGrid, &DataGrid::rowDoubleClicked, this, &GoodsSearchPanel::searchOkClicked);
    connect(searchExitButton, &QPushButton::clicked, this, &GoodsSearchPanel::searchExitClicked);
}

// The total is stored as given and without totalChanged, so starting a window does not report a
// change to its listeners.
void GoodsSearchPanel::reset(double total, bool editable)
{
    goodsEdit->clear();
    // browseButton stays null when the panel was built without 浏览.
    for (QToolButton* b : {findButton, browseButton, deleteButton})
        if (b) b->setEnabled(editable);
    hidePanel();
    m_total = total;
    totalLabel->setText(totalText(total));
    reloadLines();
}

// Rounding the stored total at each step keeps fractions of a cent from piling up over many added
// and deleted lines.
void GoodsSearchPanel::setTotal(double total)
{
    m_total = qv::roundCent(total);
    totalLabel->setText(totalText(m_total));
    Q_EMIT totalChanged(m_total);
}

// Stores and shows the total without emitting totalChanged, so a window that follows another one's
// total does not announce it again.
void GoodsSearchPanel::followTotal(double shownTotal)
{
    m_total = qv::roundCent(shownTotal);
    totalLabel->setText(qv::money2(shownTotal) + QStringLiteral("元"));
}

void GoodsSearchPanel::reloadLines()
{
    qv::DataSet& lines = OstrelDMForm->ADODS_tmpxfsp;
    // An open dataset would keep its old rows; closing and opening it rereads the lines that
    // appendLine and removeLine changed through mainDb().
    lines.close();
    lines.open();
    linesGrid->resizeColumnsToContents();
    if (!lines.isEmpty()) lines.last();
}

bool GoodsSearchPanel::escapePressed()
{
    // False leaves Escape to the caller, for example to close the window while the lines are
    // showing.
    if (!searchPanel->isVisible()) return false;
    searchExitClicked();
    return true;
}

void GoodsSearchPanel::findClicked()
{
    // The method is public and codeEntered calls it too, so the disabled state is tested here and
    // not left to the button.
    if (!findButton->isEnabled()) return;
    qv::DataSet& goods = OstrelDMForm->ADODS_spxx1;
    if (!qv::ui::reopenUnfiltered(goods)) return;
    // The text may match any part of the code or the name. Empty text sets no filter, so the whole
    // list is offered.
    const QString text = qv::trimmed(goodsEdit->text());
    if (!text.isEmpty())
        goods.setFilter(qv::RowFilter::contains(QStringLiteral("商品编号"), text) || qv::RowFilter::contains(QStringLiteral("商品名称"), text));
    searchGrid->resizeColumnsToContents();
    quantityEdit->setText(QStringLiteral("1"));
    m_stack->setCurrentWidget(searchPanel);
    // The first row is chosen, so that Enter takes it (the quantity box takes Enter as well).
    if (!goods.isEmpty()) goods.first();
    searchGrid->setFocus(Qt::OtherFocusReason);
}

// Tries the text as an exact code first and falls back to findClicked when it is empty or no item
// has that code. Enter in the edit box is not blocked by a disabled button, hence the test of
// findButton, which reset disables when lines may not change.
void GoodsSearchPanel::codeEntered()
{
    if (!findButton->isEnabled()) return;
    const QString text = qv::trimmed(goodsEdit->text());
    if (!text.isEmpty()) {
        std::optional<GoodsItem> item;
        try {
            item = itemWithCode(mainDb(), text);
        } catch (const qv::DbError& e) {
            qv::ui::showError(e.text());
            // A failed lookup stops here; going on to the panel would treat the error as an
            // unknown code.
            return;
        }
        if (item) {
            addLine(item->code, item->name, item->listPrice, item->minimumRate, QStringLiteral("1"));
            goodsEdit->setFocus(Qt::OtherFocusReason);
            // With the old text selected, the next typed or scanned code replaces it.
            goodsEdit->selectAll();
            return;
        }
    }
    findClicked();
}

// Clearing the filter and closing the list ends the search, so no later search starts from its
// rows. It also explains why searchOkClicked tests isOpen.
void GoodsSearchPanel::hidePanel()
{
    qv::DataSet& goods = OstrelDMForm->ADODS_spxx1;
    goods.clearFilter();
    goods.close();
    m_stack->setCurrentWidget(linesGrid);
}

void GoodsSearchPanel::searchExitClicked()
{
    hidePanel();
    goodsEdit->setFocus();
}

// Serves 确定, Enter in the quantity box and a double click on a row. A blank quantity is filled in
// as 1 in the box itself, so the cashier sees what is added.
void GoodsSearchPanel::searchOkClicked()
{
    qv::DataSet& goods = OstrelDMForm->ADODS_spxx1;
    if (!goods.isOpen() || goods.isEmpty()) return;
    if (qv::trimmed(quantityEdit->text()).isEmpty()) quantityEdit->setText(QStringLiteral("1"));
    // When addLine refuses or fails it has not hidden the panel, so the chosen row and the
    // quantity remain for correction.
    if (!addLine(goods.text(QStringLiteral("商品编号")), goods.text(QStringLiteral("商品名称")), goods.toDouble(QStringLiteral("单价")),
                 goods.toDouble(QStringLiteral("最低折扣")), quantityEdit->text()))
        return;
    goodsEdit->setFocus(Qt::OtherFocusReason);
    goodsEdit->selectAll();
}

// The quantity is read before the database is touched, so a refusal writes nothing. The total, the
// lines and the panel change only after appendLine has succeeded.
bool GoodsSearchPanel::addLine(const QString& code, const QString& name, double price, double minimumRate, const QString& quantityText)
{
    const QuantityRead q = readQuantity(quantityText, m_quantityCaption, EmptyQuantity::One);
    if (q.refusal) {
        qv::ui::showRefusal(*q.refusal, {{QStringLiteral("quantity"), quantityEdit}});
        return false;
    }
    AddedLine added;
    try {
        // The item is looked up by code even when the caller has its price, because itemRate needs
        // it beside the window's rates and the minimum rate.
        const auto item = findItem(mainDb(), code);
        added = appendLine(mainDb(), {code, name, price, itemRate(m_rates, item, minimumRate), *q.quantity, std::nullopt});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
    setTotal(m_total + added.amount);
    reloadLines();
    hidePanel();
    // Emitted last, so a receiver finds the total, the lines and the panel up to date.
    // totalChanged goes out earlier, from setTotal, before the lines are reread.
    Q_EMIT lineAdded(code, name, price, quantityText, added.mark);
    return true;
}

void GoodsSearchPanel::deleteClicked()
{
    qv::DataSet& lines = OstrelDMForm->ADODS_tmpxfsp;
    if (!lines.isOpen() || lines.isEmpty()) return;
    if (!qv::ui::confirmDelete()) return;
    try {
        // 编号 is hidden in the grid but present in the row, and it picks the line to remove. The
        // total drops by the amount removeLine reports.
        const RemovedLine r = removeLine(mainDb(), lines.toInt(QStringLiteral("编号")));
        setTotal(m_total - r.amount);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    // Runs after an error as well, so the grid shows what the table really holds.
    reloadLines();
}
