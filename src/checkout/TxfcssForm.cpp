/*
 * Enters the uses of one service and, where the service carries a commission, its split among
 * employees. chooseService copies the row and shows the window. okClicked then works in a fixed
 * order: chooseServiceUse judges the input, ygtcForm divides the commission if there is one, and
 * recordServiceUse stores the uses with the names and mark. The caller learns from the returned
 * bool whether it has to read its table again.
 */
#include "checkout/TxfcssForm.h"

#include "checkout/TygtcForm.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TxfcssForm* xfcssForm = nullptr;

using namespace qv::bill;

TxfcssForm::TxfcssForm(QWidget* parent) : QvDialog(QStringLiteral("计次消费"), parent)
{
    setObjectName(QStringLiteral("xfcssForm"));
    auto* col = new QVBoxLayout(this);
    serviceLabel = new QLabel(this);
    serviceLabel->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-weight: bold;"));
    serviceLabel->setAlignment(Qt::AlignCenter);
    serviceLabel->setMinimumWidth(220);
    col->addWidget(serviceLabel);
    auto* g = new QGridLayout;
    usedCheck = new QCheckBox(QStringLiteral("消费"), this);
    g->addWidget(usedCheck, 0, 1);
    usesEdit = new QLineEdit(this);
    usesEdit->setAlignment(Qt::AlignRight);
    qv::ui::installKeyFilter(usesEdit, qv::ui::KeyFilter::Whole);
    g->addWidget(qv::ui::captionFor(usesEdit, QStringLiteral("消费次数："), this), 1, 0, Qt::AlignRight);
    g->addWidget(usesEdit, 1, 1);
    col->addLayout(g);
    col->addLayout(okCancelRow(okButton, cancelButton));

    connect(usedCheck, &QCheckBox::clicked, this, &TxfcssForm::usedClicked);
    connect(okButton, &QPushButton::clicked, this, &TxfcssForm::okClicked);
    finishSetup(true);
}

bool TxfcssForm::chooseService(const ServiceRow& row)
{
    // okClicked needs the row's code and name later, so a copy is kept.
    m_row = row;
    serviceLabel->setText(row.name);
    // setChecked does not send clicked, so usedClicked stays out of this and the 1 is set
    // separately.
    usedCheck->setChecked(true);
    usesEdit->setText(QStringLiteral("1"));
    usesEdit->setFocus();
    usesEdit->selectAll();
    return showModal() == QDialog::Accepted;
}

// Overwrites a typed number: with 5 entered, unticking gives 0 and ticking again gives 1, not 5.
void TxfcssForm::usedClicked(bool checked) { usesEdit->setText(checked ? QStringLiteral("1") : QStringLiteral("0")); }

void TxfcssForm::okClicked()
{
    // A blank field is submitted as 0, and shown as such.
    if (qv::trimmed(usesEdit->text()).isEmpty()) usesEdit->setText(QStringLiteral("0"));
    const bool used = usedCheck->isChecked();
    ServiceChoice c;
    try {
        c = chooseServiceUse(mainDb(), m_row, used, usesEdit->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (c.refusal) {
        qv::ui::showRefusal(*c.refusal, {{kUsesField, usesEdit}});
        return;
    }
    // A use without commission is recorded with mark 0 and no names.
    int mark = 0;
    QString names;
    if (const auto& commission = c.use->commission) {
        // The split of a use is based on the item's list price.
        mark = c.use->placeholderMark;
        // Only the names of the split's result are used here; the mark passed in is the one
        // recorded below.
        names = ygtcForm->openSplit(commission->mode, commission->pool, commission->listPrice, usesEdit->text(), m_row.code, m_row.name,
                                    mark, qv::commissions::CountConsumption)
                    .names;
    }
    try {
        // Stores the number chooseServiceUse returned, not the field text. After a DbError the
        // window stays open with its input.
        recordServiceUse(mainDb(), m_row.code, used, c.use->uses, names, mark);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
