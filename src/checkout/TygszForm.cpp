/*
 * Edits the five text fields of one employee and saves them. prepareAdd or prepareModify has to
 * run before the window is shown, because they set the mode and the id that okClicked hands to
 * saveEmployee. After a successful save the shared employee list is read again and the window
 * closes as accepted.
 */
#include "checkout/TygszForm.h"

#include "checkout/commissions.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TygszForm* ygszForm = nullptr;

TygszForm::TygszForm(QWidget* parent) : QvDialog(QStringLiteral("员工设置"), parent)
{
    setObjectName(QStringLiteral("ygszForm"));
    auto* g = new QGridLayout(this);
    const QStringList captions{QStringLiteral("员工姓名："), QStringLiteral("所任职务："), QStringLiteral("联系电话："),
                               QStringLiteral("联系地址："), QStringLiteral("备注：")};
    // Captions, members and grid rows are matched by position. A new field needs an entry in both
    // lists, a higher loop bound and a lower row for the buttons.
    QLineEdit** edits[] = {&nameEdit, &jobEdit, &phoneEdit, &addressEdit, &noteEdit};
    for (int i = 0; i < 5; ++i) {
        *edits[i] = new QLineEdit(this);
        (*edits[i])->setMinimumWidth(240);
        g->addWidget(qv::ui::captionFor(*edits[i], captions[i], this), i, 0);
        g->addWidget(*edits[i], i, 1);
    }
    g->addLayout(okCancelRow(okButton, cancelButton), 5, 0, 1, 2);
    for (QLineEdit* e : {nameEdit, jobEdit, addressEdit, noteEdit}) qv::ui::registerInputMethodField(e);
    connect(okButton, &QPushButton::clicked, this, &TygszForm::okClicked);
    finishSetup(true);
}

void TygszForm::prepareAdd()
{
    for (QLineEdit* e : {nameEdit, jobEdit, phoneEdit, addressEdit, noteEdit}) e->clear();
    nameEdit->setReadOnly(false);
    m_adding = true;
    m_id = 0;
    nameEdit->setFocus();
}

void TygszForm::prepareModify()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_ygxx;
    nameEdit->setText(ds.text(QStringLiteral("员工姓名")));
    jobEdit->setText(ds.text(QStringLiteral("职务")));
    phoneEdit->setText(ds.text(QStringLiteral("联系电话")));
    addressEdit->setText(ds.text(QStringLiteral("联系地址")));
    noteEdit->setText(ds.text(QStringLiteral("备注")));
    // Set on each preparation, since the same window serves both modes and prepareAdd has to
    // unlock the name again.
    nameEdit->setReadOnly(true);
    m_adding = false;
    m_id = ds.toInt(QStringLiteral("编号"));
    jobEdit->setFocus();
}

void TygszForm::okClicked()
{
    try {
        const qv::commissions::Outcome r = qv::commissions::saveEmployee(
            mainDb(), m_adding, m_id, {nameEdit->text(), jobEdit->text(), phoneEdit->text(), addressEdit->text(), noteEdit->text()});
        // A refusal or a database error returns before accept, so the window stays open with the
        // typed text.
        if (!r.ok()) {
            qv::ui::showError(r.message);
            nameEdit->setFocus();
            return;
        }
        OstrelDMForm->ADODS_ygxx.requery();
        // After an add the list's cursor goes to the last row.
        if (m_adding) OstrelDMForm->ADODS_ygxx.last();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
