/*
 * Shares out the commission of one bill line among employees. openSplitForItem looks up the item's
 * commission and hands it to openSplit, which fills m_split, prepares the tables and runs the
 * window modally. While it is open, adding and removing a share both work with m_split and then
 * reopen the two lists. doneClicked confirms the split and fills m_result, which openSplit returns
 * once the window has closed.
 */
#include "checkout/TygtcForm.h"

#include "checkout/TtcszForm.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "widgets/data_grid.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TygtcForm* ygtcForm = nullptr;

namespace {
// The hint serves as caption, tool tip and accessible name at once; a caller wanting a different
// tool tip sets it afterwards, as the constructor does for doneButton.
QToolButton* flatButton(const QString& hint, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(hint);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(96);
    return b;
}
} // namespace

// The grids take their data sets from OstrelDMForm, which must therefore exist first. The lists
// are opened only in openSplit, so the grids have no rows to show until then.
TygtcForm::TygtcForm(QWidget* parent) : QvDialog(QStringLiteral("员工提成"), parent)
{
    setObjectName(QStringLiteral("ygtcForm"));
    auto* col = new QVBoxLayout(this);

    auto* item = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* ig = new QGridLayout(item);
    codeLabel = new QLabel(item);
    nameLabel = new QLabel(item);
    priceLabel = new QLabel(item);
    quantityLabel = new QLabel(item);
    for (QLabel* l : {codeLabel, nameLabel, priceLabel, quantityLabel}) {
        l->setMinimumWidth(150);
        l->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    }
    ig->addWidget(qv::ui::captionFor(codeLabel, QStringLiteral("商品编号："), item), 0, 0);
    ig->addWidget(codeLabel, 0, 1);
    ig->addWidget(qv::ui::captionFor(nameLabel, QStringLiteral("商品名称："), item), 0, 2);
    ig->addWidget(nameLabel, 0, 3);
    ig->addWidget(qv::ui::captionFor(priceLabel, QStringLiteral("商品售价："), item), 1, 0);
    ig->addWidget(priceLabel, 1, 1);
    ig->addWidget(qv::ui::captionFor(quantityLabel, QStringLiteral("消费数量："), item), 1, 2);
    ig->addWidget(quantityLabel, 1, 3);
    col->addWidget(item);

    auto* split = new QGroupBox(QStringLiteral("提成设置"), this);
    auto* sl = new QHBoxLayout(split);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("所有员工"), split));
    employeesGrid = new DataGrid(split);
    employeesGrid->setAccessibleName(QStringLiteral("所有员工"));
    employeesGrid->setDataSet(&OstrelDMForm->ADODS_syyg);
    employeesGrid->setTitlesCentred(true);
    employeesGrid->setMinimumSize(200, 240);
    left->addWidget(employeesGrid);
    sl->addLayout(left);
    auto* mid = new QVBoxLayout;
    addShareButton = flatButton(QStringLiteral("添加提成员工"), QStyle::SP_ArrowRight, split);
    removeShareButton = flatButton(QStringLiteral("删除提成员工"), QStyle::SP_ArrowLeft, split);
    doneButton = flatButton(QStringLiteral("确认退出"), QStyle::SP_DialogApplyButton, split);
    mid->addStretch();
    mid->addWidget(addShareButton);
    mid->addWidget(removeShareButton);
    mid->addSpacing(24);
    mid->addWidget(doneButton);
    mid->addStretch();
    sl->addLayout(mid);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("该商品提成的员工"), split));
    sharesGrid = new DataGrid(split);
    sharesGrid->setAccessibleName(QStringLiteral("该商品提成的员工"));
    sharesGrid->setDataSet(&OstrelDMForm->ADODS_tmptc);
    sharesGrid->setTitlesCentred(true);
    sharesGrid->setMinimumSize(260, 240);
    right->addWidget(sharesGrid);
    sl->addLayout(right);
    col->addWidget(split);

    connect(addShareButton, &QToolButton::clicked, this, &TygtcForm::addShareClicked);
    connect(employeesGrid, &DataGrid::rowDoubleClicked, this, &TygtcForm::addShareClicked);
    connect(removeShareButton, &QToolButton::clicked, this, &TygtcForm::removeShareClicked);
    connect(sharesGrid, &DataGrid::rowDoubleClicked, this, &TygtcForm::removeShareClicked);
    connect(doneButton, &QToolButton::clicked, this, &TygtcForm::doneClicked);
    // By keyboard: Enter on an employee adds his share, Enter on a share removes it, F9 confirms.
    qv::ui::pressOnKey(doneButton, QKeySequence(Qt::Key_F9));
    doneButton->setToolTip(QStringLiteral("确认退出（F9）"));
    employeesGrid->setToolTip(QStringLiteral("选中员工后按回车添加提成"));
    sharesGrid->setToolTip(QStringLiteral("选中后按回车删除该员工的提成"));
    finishSetup(false);
}

TygtcForm::Result TygtcForm::openSplit(int mode, double pool, double basePrice, const QString& quantityText,
                                       const QString& code, const QString& name, int mark, int caller)
{
    m_split = qv::commissions::newSplit(mode, pool, basePrice, quantityText, code, name, mark, caller);
    // Reset before anything can fail, so that a confirmation from an earlier line is never
    // returned for this one.
    m_result = {};
    try {
        qv::commissions::prepareSplitTables(mainDb());
        // The shares query depends on the mode, so its SQL has to be in place before reopenLists
        // opens the data set.
        OstrelDMForm->ADODS_tmptc.setSql(qv::commissions::sharesSql(mode));
        reopenLists();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return {};
    }
    codeLabel->setText(code);
    nameLabel->setText(name);
    priceLabel->setText(qv::money2(basePrice) + QStringLiteral("元"));
    // Shows the quantity as newSplit stored it, the one the split works with, rather than the
    // argument.
    quantityLabel->setText(m_split.quantityText);
    employeesGrid->setFocus(Qt::OtherFocusReason);
    showModal();
    // showModal returns only after the window has closed, so doneClicked has filled m_result by
    // now if the split was confirmed.
    return m_result;
}

TygtcForm::Result TygtcForm::openSplitForItem(const QString& code, const QString& name, double basePrice,
                                              const QString& quantityText, int mark, int caller)
{
    std::optional<qv::commissions::ItemCommission> c;
    try {
        c = qv::commissions::itemCommission(mainDb(), code);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return {};
    }
    // No commission, a failed lookup and a cancelled window all give the caller the same result:
    // not confirmed and without names.
    if (!c) return {};
    return openSplit(c->mode, c->pool, basePrice, quantityText, code, name, mark, caller);
}

// Puts the employee cursor back on the first row. Database errors are left to the callers, each of
// which calls this inside its own try block.
void TygtcForm::reopenLists()
{
    OstrelDMForm->ADODS_syyg.open();
    OstrelDMForm->ADODS_syyg.first();
    OstrelDMForm->ADODS_tmptc.open();
}

void TygtcForm::addShareClicked()
{
    qv::DataSet& all = OstrelDMForm->ADODS_syyg;
    if (!all.isOpen() || all.isEmpty()) return;
    // The share window gets the address of m_split, the employee under the cursor and the number
    // of shares already listed.
    tcszForm->prepare(&m_split, all.text(QStringLiteral("员工姓名")), OstrelDMForm->ADODS_tmptc.recordCount());
    tcszForm->showModal();
    // The lists are reopened however the share window was closed, as its result is not looked at.
    try {
        reopenLists();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TygtcForm::removeShareClicked()
{
    qv::DataSet& shares = OstrelDMForm->ADODS_tmptc;
    if (!shares.isOpen() || shares.isEmpty()) return;
    const int row = shares.recNo();
    // The columns are read by position, so the query from sharesSql has to return the employee
    // first and the share second in every mode. Both values are copied out before the lists are
    // reopened and the row can change.
    const QString employee = shares.row(row).value(0).toString();
    const double share = shares.row(row).value(1).toDouble();
    try {
        qv::commissions::removeShare(mainDb(), m_split, employee, share);
        reopenLists();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TygtcForm::doneClicked()
{
    QString names;
    try {
        const qv::commissions::Outcome r = qv::commissions::confirmSplit(mainDb(), m_split, &names);
        // A refused split leaves the window open, so the shares can be corrected and confirmed
        // again.
        if (!r.ok()) {
            qv::ui::showError(r.message);
            return;
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // Set only after confirmSplit has succeeded. Any other way of closing leaves the false that
    // openSplit put there.
    m_result.confirmed = true;
    // Count consumption keeps the names on its line; the other callers only need the shares.
    m_result.names = m_split.caller == qv::commissions::CountConsumption ? names : QString();
    accept();
}

void TygtcForm::done(int r)
{
    // However the window closes, both lists close; only 确认退出 has written anything.
    OstrelDMForm->ADODS_syyg.close();
    OstrelDMForm->ADODS_tmptc.close();
    QvDialog::done(r);
}
