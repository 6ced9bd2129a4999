/*
 * Lets the user add a goods item or change the current row of ADODS_spxx, in one dialog that is
 * used again for each item. prepareAdd() or prepareModify() must run before it is shown, because
 * they load the boxes, set m_adding and m_id and decide which boxes can be edited. saveClicked()
 * hands the texts as typed to saveGoods(), which checks and writes them; a refusal comes back with
 * a field name that picks the box to focus. Saving closes the dialog only when the write and the
 * list refresh have both gone through.
 */
#include "goods/TspszForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "goods/goods_records.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Starts null and GoodsPage does not test it, so the dialog must be created before the page's
// goods buttons can be used.
TspszForm* spszForm = nullptr;

TspszForm::TspszForm(QWidget* parent) : QvDialog(QStringLiteral("商品信息设置"), parent)
{
    setObjectName(QStringLiteral("spszForm"));
    auto* col = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    categoryCombo = new QComboBox(this);
    categoryCombo->setEditable(false);
    codeEdit = new QLineEdit(this);
    nameEdit = new QLineEdit(this);
    salePriceEdit = new AmountEdit(this);
    buyPriceEdit = new AmountEdit(this);
    unitEdit = new QLineEdit(this);
    quantityEdit = new QLineEdit(this);
    minRateEdit = new QLineEdit(this);
    qv::ui::installKeyFilter(quantityEdit, qv::ui::KeyFilter::Decimal);
    qv::ui::installKeyFilter(minRateEdit, qv::ui::KeyFilter::Decimal);
    g->addWidget(qv::ui::captionFor(categoryCombo, QStringLiteral("所属类别："), this), 0, 0);
    g->addWidget(categoryCombo, 0, 1);
    g->addWidget(qv::ui::captionFor(codeEdit, QStringLiteral("商品编号："), this), 0, 2);
    g->addWidget(codeEdit, 0, 3);
    g->addWidget(qv::ui::captionFor(nameEdit, QStringLiteral("商品名称："), this), 1, 0);
    g->addWidget(nameEdit, 1, 1);
    g->addWidget(qv::ui::captionFor(unitEdit, QStringLiteral("单    位："), this), 1, 2);
    g->addWidget(unitEdit, 1, 3);
    g->addWidget(qv::ui::captionFor(salePriceEdit, QStringLiteral("预售单价："), this), 2, 0);
    g->addWidget(salePriceEdit, 2, 1);
    g->addWidget(qv::ui::captionFor(buyPriceEdit, QStringLiteral("进货单价："), this), 2, 2);
    g->addWidget(buyPriceEdit, 2, 3);
    g->addWidget(qv::ui::captionFor(quantityEdit, QStringLiteral("商品数量："), this), 3, 0);
    g->addWidget(quantityEdit, 3, 1);
    g->addWidget(qv::ui::captionFor(minRateEdit, QStringLiteral("最低折扣："), this), 3, 2);
    g->addWidget(minRateEdit, 3, 3);
    auto* hint = new QLabel(QStringLiteral("注：0.8即为8折"), this);
    hint->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    g->addWidget(hint, 4, 3);
    for (QWidget* w : {static_cast<QWidget*>(categoryCombo), static_cast<QWidget*>(codeEdit), static_cast<QWidget*>(nameEdit), static_cast<QWidget*>(unitEdit)})
        w->setMinimumWidth(160);
    col->addLayout(g);

    auto* box = new QGroupBox(QStringLiteral("员工提成"), this);
    auto* bg = new QHBoxLayout(box);
    commissionModeCombo = new QComboBox(box);
    // The order of the entries is the stored 提成类别: 0 none, 1 by rate, 2 by amount.
    // commissionModeChanged() and saveGoods() test the same numbers, so moving or inserting an
    // entry would change the meaning of rows already saved.
    commissionModeCombo->addItems({QStringLiteral("无提成"), QStringLiteral("按比例提成"), QStringLiteral("按金额提成")});
    commissionEdit = new QLineEdit(box);
    qv::ui::installKeyFilter(commissionEdit, qv::ui::KeyFilter::Decimal);
    commissionLabel = qv::ui::captionFor(commissionEdit, QStringLiteral("提成比例："), box);
    commissionUnitLabel = new QLabel(QStringLiteral("%"), box);
    bg->addWidget(qv::ui::captionFor(commissionModeCombo, QStringLiteral("提成方式："), box));
    bg->addWidget(commissionModeCombo);
    bg->addSpacing(16);
    bg->addWidget(commissionLabel);
    bg->addWidget(commissionEdit);
    bg->addWidget(commissionUnitLabel);
    bg->addStretch();
    col->addWidget(box);

    minRateNoteLabel = new QLabel(QStringLiteral(
        "说明：最低折扣是该商品允许打折的下限。结帐时商品按会员等级的折扣率计算，"
        "若会员的折扣率低于该商品的最低折扣，则按最低折扣计算。\n"
        "例如：某商品最低折扣为0.9，会员的产品折扣为0.8（8折），则该商品按0.9（9折）收费；"
        "会员的产品折扣为0.95时，按0.95收费。\n"
        "最低折扣为1表示该商品不打折（如特价商品）；最低折扣为0表示完全按会员的折扣率计算。"), this);
    // Word wrap together with the width limit below makes the long text grow downwards instead of
    // stretching the dialog.
    minRateNoteLabel->setWordWrap(true);
    minRateNoteLabel->setFrameShape(QFrame::StyledPanel);
    minRateNoteLabel->setStyleSheet(QStringLiteral("background: rgb(255,255,225); padding: 6px;"));
    minRateNoteLabel->setMaximumWidth(560);
    col->addWidget(minRateNoteLabel);

    auto* buttons = okCancelRow(saveButton, cancelButton, QStringLiteral("保存"));
    noteButton = new QPushButton(QStringLiteral("说明"), this);
    // Keeps Enter in the dialog from pressing this button and toggling the note.
    noteButton->setAutoDefault(false);
    buttons->insertWidget(0, noteButton);
    col->addLayout(buttons);

    qv::ui::registerInputMethodField(nameEdit);
    qv::ui::registerInputMethodField(unitEdit);
    // activated fires for a choice made by the user, not for setCurrentIndex(), so the two prepare
    // methods have to bring the captions and the enabled state into line themselves.
    connect(commissionModeCombo, &QComboBox::activated, this, &TspszForm::commissionModeChanged);
    connect(saveButton, &QPushButton::clicked, this, &TspszForm::saveClicked);
    connect(noteButton, &QPushButton::clicked, this, &TspszForm::noteClicked);
    setNoteShown(false);
    finishSetup(true);
}

// Rebuilds the list from the database at each preparation, so categories added since the last use
// are offered. A null select takes the first entry. A name that is not in the list gives index -1:
// nothing is chosen, currentText() is empty and saveGoods() refuses until the user picks a
// category.
void TspszForm::fillCategories(const QString& select)
{
    categoryCombo->clear();
    // The list is already cleared here, so a failed read leaves it empty and the dialog still
    // opens, but without a category to save under.
    try {
        categoryCombo->addItems(qv::goods::categoryNames(mainDb()));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    const int i = select.isNull() ? 0 : categoryCombo->findText(select);
    categoryCombo->setCurrentIndex(i);
}

void TspszForm::setNoteShown(bool shown)
{
    minRateNoteLabel->setVisible(shown);
    noteButton->setText(shown ? QStringLiteral("隐藏") : QStringLiteral("说明"));
    noteButton->setAccessibleName(noteButton->text());
}

// isHidden() reads the label's own hidden state, which setNoteShown() sets, so each click turns it
// round.
void TspszForm::noteClicked() { setNoteShown(minRateNoteLabel->isHidden()); }

// Fits the commission box to the chosen mode. Going from mode 1 to 2 keeps the typed number and
// changes only its meaning: a 5 that read as 5% now reads as 5元. Going to 无提成 resets the number to
// 0.00 and locks the box but leaves the captions as they were.
void TspszForm::commissionModeChanged()
{
    switch (commissionModeCombo->currentIndex()) {
    case 1:
        commissionEdit->setEnabled(true);
        commissionLabel->setText(QStringLiteral("提成比例："));
        commissionUnitLabel->setText(QStringLiteral("%"));
        break;
    case 2:
        commissionEdit->setEnabled(true);
        commissionLabel->setText(QStringLiteral("提成金额："));
        commissionUnitLabel->setText(QStringLiteral("元"));
        break;
    default:
        commissionEdit->setText(QStringLiteral("0.00"));
        commissionEdit->setEnabled(false);
        break;
    }
    // The accessible name follows the caption, which may have just changed between rate and
    // amount.
    commissionEdit->setAccessibleName(commissionLabel->text());
}

// Resets everything a previous use may have left, including the boxes that prepareModify()
// disables.
void TspszForm::prepareAdd()
{
    m_adding = true;
    m_id = 0;
    fillCategories(QString());
    codeEdit->clear();
    nameEdit->clear();
    unitEdit->clear();
    quantityEdit->setText(QStringLiteral("0"));
    minRateEdit->setText(QStringLiteral("0"));
    salePriceEdit->setAmount(0);
    buyPriceEdit->setAmount(0);
    commissionModeCombo->setCurrentIndex(0);
    commissionLabel->setText(QStringLiteral("提成比例："));
    commissionUnitLabel->setText(QStringLiteral("%"));
    commissionEdit->setText(QStringLiteral("0.00"));
    commissionEdit->setEnabled(false);
    // Has to come before setFocus() below: after a modify the box is still disabled, and a
    // disabled widget does not take the focus.
    codeEdit->setEnabled(true);
    quantityEdit->setEnabled(true);
    setNoteShown(false);
    codeEdit->setFocus();
}

// Needs an open goods list with a current row; GoodsPage::ModifyGoodsClick() tests for that before
// calling.
void TspszForm::prepareModify()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_spxx;
    m_adding = false;
    m_id = ds.toInt(QStringLiteral("编号"));
    fillCategories(ds.text(QStringLiteral("所属类别")));
    codeEdit->setText(ds.text(QStringLiteral("商品编号")));
    nameEdit->setText(ds.text(QStringLiteral("商品名称")));
    unitEdit->setText(ds.text(QStringLiteral("单位")));
    quantityEdit->setText(qv::money2(ds.toDouble(QStringLiteral("数量"))));
    minRateEdit->setText(qv::money2(ds.toDouble(QStringLiteral("最低折扣"))));
    salePriceEdit->setText(qv::shortNumber(ds.toDouble(QStringLiteral("预售单价"))));
    buyPriceEdit->setText(qv::shortNumber(ds.toDouble(QStringLiteral("进货单价"))));
    // A stored mode outside 0 to 2 moves to the nearest valid one, so 7 becomes 2 and -1 becomes
    // 0, and the combo always has a selection.
    commissionModeCombo->setCurrentIndex(qBound(0, ds.toInt(QStringLiteral("提成类别")), 2));
    // "无提成" names no caption of its own: it shows the adding captions, not the last item's.
    commissionLabel->setText(QStringLiteral("提成比例："));
    commissionUnitLabel->setText(QStringLiteral("%"));
    commissionModeChanged();
    // Written after commissionModeChanged(), whose 无提成 branch overwrites the box. In that mode the
    // next line puts 0.00 back, whatever the row holds, which agrees with the 0 that saveGoods()
    // stores for it.
    commissionEdit->setText(qv::money2(ds.toDouble(QStringLiteral("提成比例/金额"))));
    if (commissionModeCombo->currentIndex() == 0) commissionEdit->setText(QStringLiteral("0.00"));
    // The update in saveGoods() writes neither the code nor the quantity, so both boxes only show
    // their values.
    codeEdit->setEnabled(false);
    quantityEdit->setEnabled(false);
    setNoteShown(false);
    nameEdit->setFocus();
}

void TspszForm::saveClicked()
{
    qv::goods::GoodsInput in;
    in.category = categoryCombo->currentText();
    in.code = codeEdit->text();
    in.name = nameEdit->text();
    in.salePrice = salePriceEdit->text();
    in.buyPrice = buyPriceEdit->text();
    in.unit = unitEdit->text();
    in.quantity = quantityEdit->text();
    in.minRate = minRateEdit->text();
    in.mode = commissionModeCombo->currentIndex();
    in.commission = commissionEdit->text();
    try {
        const qv::goods::Outcome r = qv::goods::saveGoods(mainDb(), m_adding, m_id, in);
        // Once category, code and name have passed, an empty number box shows the 0 it was read as;
        // a refusal of those three leaves the boxes as typed.
        static const QStringList required{QStringLiteral("category"), QStringLiteral("code"), QStringLiteral("name")};
        if (r.ok() || !required.contains(r.field)) {
            for (QLineEdit* e : {quantityEdit, minRateEdit, commissionEdit})
                if (qv::trimmed(e->text()).isEmpty()) e->setText(QStringLiteral("0"));
        }
        if (!r.ok()) {
            qv::ui::showError(r.message);
            // The keys are the field names returned by saveGoods(). value() gives null for a name
            // without an entry, and the focus then stays where it was, so a newly checked field
            // needs an entry here too.
            const QHash<QString, QWidget*> focus{{QStringLiteral("category"), categoryCombo}, {QStringLiteral("code"), codeEdit},
                                                 {QStringLiteral("name"), nameEdit},         {QStringLiteral("salePrice"), salePriceEdit},
                                                 {QStringLiteral("buyPrice"), buyPriceEdit}, {QStringLiteral("quantity"), quantityEdit},
                                                 {QStringLiteral("minRate"), minRateEdit},      {QStringLiteral("commission"), commissionEdit}};
            if (QWidget* w = focus.value(r.field)) w->setFocus();
            return;
        }
        qv::DataSet& goods = OstrelDMForm->ADODS_spxx;
        goods.requery();
        if (m_adding) {
            // saveGoods() stores the code trimmed, so the search has to trim as well: " A01 " is
            // found as "A01".
            goods.locate(QStringLiteral("商品编号"), qv::trimmed(in.code));
            OstrelDMForm->ADODS_spxm.requery();
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
