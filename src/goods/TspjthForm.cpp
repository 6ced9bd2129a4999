/*
 * Dialog that records goods coming in or going back for one product. The caller runs prepare
 * first, which stores the product's id, code and category, shows its details and resets the input.
 * On OK these stored values, the chosen direction and the typed texts go to recordMovement, and
 * its outcome decides whether the dialog closes or stays open with a message.
 */
#include "goods/TspjthForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "goods/goods_records.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Starts as null and is not set by the constructor, so whoever creates the dialog has to assign
// it.
TspjthForm* spjthForm = nullptr;

TspjthForm::TspjthForm(QWidget* parent) : QvDialog(QStringLiteral("商品进退货"), parent)
{
    setObjectName(QStringLiteral("spjthForm"));
    auto* col = new QVBoxLayout(this);

    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* ig = new QGridLayout(info);
    codeLabel = new QLabel(info);
    nameLabel = new QLabel(info);
    buyPriceLabel = new QLabel(info);
    salePriceLabel = new QLabel(info);
    stockLabel = new QLabel(info);
    const QStringList captions{QStringLiteral("商品编号："), QStringLiteral("商品名称："), QStringLiteral("进货单价："),
                               QStringLiteral("预售单价："), QStringLiteral("库存数量：")};
    // Paired with captions by index, so both lists must keep the same order and length, and the
    // loop bound of 5 must follow them.
    QLabel* values[] = {codeLabel, nameLabel, buyPriceLabel, salePriceLabel, stockLabel};
    for (int i = 0; i < 5; ++i) {
        ig->addWidget(qv::ui::captionFor(values[i], captions[i], info), i, 0);
        values[i]->setMinimumWidth(180);
        ig->addWidget(values[i], i, 1);
    }
    col->addWidget(info);

    auto* kind = new QHBoxLayout;
    // Radio buttons with the same parent exclude each other, so no button group is needed as long
    // as both belong to this dialog.
    stockInRadio = new QRadioButton(QStringLiteral("商品进货"), this);
    returnRadio = new QRadioButton(QStringLiteral("商品退货"), this);
    kind->addWidget(stockInRadio);
    kind->addWidget(returnRadio);
    kind->addStretch();
    col->addLayout(kind);

    auto* g = new QGridLayout;
    quantityEdit = new QLineEdit(this);
    noteEdit = new QLineEdit(this);
    qv::ui::installKeyFilter(quantityEdit, qv::ui::KeyFilter::Decimal);
    quantityLabel = qv::ui::captionFor(quantityEdit, QStringLiteral("进货数量："), this);
    g->addWidget(quantityLabel, 0, 0);
    g->addWidget(quantityEdit, 0, 1);
    g->addWidget(qv::ui::captionFor(noteEdit, QStringLiteral("备注："), this), 1, 0);
    g->addWidget(noteEdit, 1, 1);
    col->addLayout(g);

    col->addLayout(okCancelRow(okButton, cancelButton));
    qv::ui::registerInputMethodField(noteEdit);

    // One connection covers both directions, since choosing either radio button also toggles this
    // one. The slot writes to quantityLabel and quantityEdit, so both must exist by now.
    connect(stockInRadio, &QRadioButton::toggled, this, &TspjthForm::directionChanged);
    connect(okButton, &QPushButton::clicked, this, &TspjthForm::okClicked);
    finishSetup(true);
}

void TspjthForm::directionChanged()
{
    quantityLabel->setText(returnRadio->isChecked() ? QStringLiteral("退货数量：") : QStringLiteral("进货数量："));
    // Keeps the name read out by assistive tools in step with the visible caption.
    quantityEdit->setAccessibleName(quantityLabel->text());
}

void TspjthForm::prepare(int id, const QString& code, const QString& name, double buyPrice, double salePrice,
                         double stock, const QString& category)
{
    m_id = id;
    m_code = code;
    m_category = category;
    m_stock = stock;
    quantityEdit->clear();
    noteEdit->clear();
    stockInRadio->setChecked(true);
    // Called directly because setChecked emits no toggled signal when the button is already
    // checked, as on a first choice left unchanged since the last use.
    directionChanged();
    codeLabel->setText(code);
    nameLabel->setText(name);
    buyPriceLabel->setText(qv::shortNumber(buyPrice) + QStringLiteral("元"));
    salePriceLabel->setText(qv::shortNumber(salePrice) + QStringLiteral("元"));
    stockLabel->setText(qv::shortNumber(stock));
    quantityEdit->setFocus();
}

void TspjthForm::okClicked()
{
    // An empty quantity is put into the box as "0", so the user sees the value that is submitted.
    if (qv::trimmed(quantityEdit->text()).isEmpty()) quantityEdit->setText(QStringLiteral("0"));
    try {
        // The quantity goes over as typed text; this form does no number check of its own and
        // relies on the returned outcome.
        const qv::goods::Outcome r = qv::goods::recordMovement(mainDb(), m_id, m_code, m_category, returnRadio->isChecked(),
                                                             quantityEdit->text(), noteEdit->text());
        // A refusal leaves the dialog open with the input kept and the cursor back in the quantity
        // box, ready to be corrected.
        if (!r.ok()) {
            r.warning ? qv::ui::showWarning(r.message) : qv::ui::showError(r.message);
            quantityEdit->setFocus();
            return;
        }
        // Runs only after a successful outcome, so that the product list is read again before the
        // dialog closes.
        OstrelDMForm->ADODS_spxx.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
