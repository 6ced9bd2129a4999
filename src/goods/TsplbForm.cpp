/*
 * Edits one goods category and writes it through saveCategory(). prepareAdd() or prepareModify()
 * has to run before each showing, since m_adding and m_id decide in okClicked() between an insert
 * and an update. After a successful write okClicked() re-reads the category list, emits saved()
 * and closes the dialog.
 */
#include "goods/TsplbForm.h"

#include "data/OstrelDM.h"
#include "goods/goods_records.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TsplbForm* splbForm = nullptr;

TsplbForm::TsplbForm(QWidget* parent) : QvDialog(QStringLiteral("商品类别设置"), parent)
{
    setObjectName(QStringLiteral("splbForm"));
    codeEdit = new QLineEdit(this);
    nameEdit = new QLineEdit(this);
    codeEdit->setMinimumWidth(200);
    // okCancelRow() fills in okButton and cancelButton, so it has to run before the connect below.
    auto* buttons = okCancelRow(okButton, cancelButton);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(codeEdit, QStringLiteral("类别编号："), this), 0, 0);
    g->addWidget(codeEdit, 0, 1);
    g->addWidget(qv::ui::captionFor(nameEdit, QStringLiteral("类别名称："), this), 1, 0);
    g->addWidget(nameEdit, 1, 1);
    g->addLayout(buttons, 2, 0, 1, 2);
    qv::ui::registerInputMethodField(nameEdit);
    connect(okButton, &QPushButton::clicked, this, &TsplbForm::okClicked);
    finishSetup(true);
}

void TsplbForm::prepareAdd()
{
    codeEdit->clear();
    nameEdit->clear();
    m_adding = true;
    m_id = 0;
    codeEdit->setFocus();
}

void TsplbForm::prepareModify(int id, const QString& code, const QString& name)
{
    codeEdit->setText(code);
    nameEdit->setText(name);
    m_adding = false;
    m_id = id;
    codeEdit->setFocus();
}

void TsplbForm::okClicked()
{
    // A refusal or a database error returns before accept(), so the dialog stays open with the
    // texts as typed.
    try {
        const qv::goods::Outcome r = qv::goods::saveCategory(mainDb(), m_adding, m_id, codeEdit->text(), nameEdit->text());
        if (!r.ok()) {
            qv::ui::showError(r.message);
            nameEdit->setFocus();
            return;
        }
        OstrelDMForm->ADODS_splb.requery();
        if (m_adding) OstrelDMForm->ADODS_splb.last();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    Q_EMIT saved();
    accept();
}
