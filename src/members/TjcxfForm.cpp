/*
 * Edits one count item, a service with its number of uses and the amount paid, as a row of
 * ADODS_tmpjccz. openAdd and openModify set m_modify, fill the fields and show the dialog;
 * saveClicked reads the flag to choose between appending a row and editing the current one. The
 * service comes from a pick list over ADODS_jcsp, which is reopened for a search and closed when
 * the dialog ends. OstrelDMForm must exist before this form is constructed, because the
 * constructor hands its dataset to the list.
 */
#include "members/TjcxfForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "members/pick_list_ui.h"
#include "members/recharge.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

TjcxfForm* jcxfForm = nullptr;

TjcxfForm::TjcxfForm(QWidget* parent) : QvDialog(QStringLiteral("计次续费"), parent)
{
    setObjectName(QStringLiteral("jcxfForm"));
    serviceCodeEdit = new QLineEdit(this);
    // Code and name are filled from a picked or stored row, so the user cannot type them out of
    // step with each other.
    serviceCodeEdit->setReadOnly(true);
    serviceNameEdit = new QLineEdit(this);
    serviceNameEdit->setReadOnly(true);
    findServiceButton = new QToolButton(this);
    findServiceButton->setText(QStringLiteral("…"));
    findServiceButton->setToolTip(QStringLiteral("查询服务项目"));
    findServiceButton->setAccessibleName(QStringLiteral("查询服务项目"));
    usesEdit = new QLineEdit(this);
    qv::ui::installKeyFilter(usesEdit, qv::ui::KeyFilter::Whole);
    paidEdit = new AmountEdit(this);
    // Sets okButton and cancelButton, so it has to come before okButton is connected below.
    auto* buttons = okCancelRow(okButton, cancelButton);

    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(serviceCodeEdit, QStringLiteral("服务编号："), this), 0, 0);
    g->addWidget(serviceCodeEdit, 0, 1);
    g->addWidget(findServiceButton, 0, 2);
    g->addWidget(qv::ui::captionFor(serviceNameEdit, QStringLiteral("服务名称："), this), 1, 0);
    g->addWidget(serviceNameEdit, 1, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(usesEdit, QStringLiteral("可用次数："), this), 2, 0);
    g->addWidget(usesEdit, 2, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(paidEdit, QStringLiteral("此次交费："), this), 3, 0);
    g->addWidget(paidEdit, 3, 1, 1, 2);
    auto* note1 = new QLabel(QStringLiteral("此次交费金额是本计次项目的可用次数的服务金额。"), this);
    auto* note2 = new QLabel(QStringLiteral("与会员储值卡内金额无关。"), this);
    for (QLabel* l : {note1, note2}) l->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    g->addWidget(note1, 4, 0, 1, 3);
    g->addWidget(note2, 5, 0, 1, 3);
    g->addLayout(buttons, 6, 0, 1, 3);
    g->setColumnMinimumWidth(1, 260);

    serviceList = new PickList(QStringLiteral("服务项目"), QString(), this);
    serviceList->setDataSet(&OstrelDMForm->ADODS_jcsp);

    connect(findServiceButton, &QToolButton::clicked, this, &TjcxfForm::findServiceClicked);
    connect(serviceList, &PickList::picked, this, &TjcxfForm::servicePicked);
    connect(serviceList, &PickList::cancelled, serviceList, &QWidget::hide);
    connect(okButton, &QPushButton::clicked, this, &TjcxfForm::saveClicked);
    finishSetup(true);
}

void TjcxfForm::openAdd()
{
    m_modify = false;
    // Values from an earlier opening would otherwise still be in the fields.
    serviceCodeEdit->clear();
    serviceNameEdit->clear();
    usesEdit->clear();
    paidEdit->clear();
    findServiceButton->setVisible(true);
    serviceList->hide();
    findServiceButton->setFocus();
    showModal();
}

void TjcxfForm::openModify()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    // Without a current row the dialog is not shown and m_modify keeps its earlier value.
    if (!ds.isOpen() || ds.isEmpty()) return;
    m_modify = true;
    serviceCodeEdit->setText(ds.text(QStringLiteral("服务编号")));
    serviceNameEdit->setText(ds.text(QStringLiteral("服务名称")));
    usesEdit->setText(QString::number(ds.toInt(QStringLiteral("可用次数"))));
    paidEdit->setText(qv::shortNumber(ds.toDouble(QStringLiteral("交费金额"))));
    // With the button hidden no other service can be picked, which fits saveClicked: its edit
    // leaves the service columns alone.
    findServiceButton->setVisible(false);
    serviceList->hide();
    usesEdit->setFocus();
    showModal();
}

void TjcxfForm::findServiceClicked()
{
    try {
        // Reopened so that the list shows the services as they are stored now; on an error the
        // list is not shown.
        OstrelDMForm->ADODS_jcsp.close();
        OstrelDMForm->ADODS_jcsp.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    serviceList->showOverParent();
}

void TjcxfForm::servicePicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jcsp;
    // A pick without a row leaves code and name as they were; the list is hidden either way.
    if (ds.isOpen() && !ds.isEmpty()) {
        serviceCodeEdit->setText(ds.text(QStringLiteral("服务编号")));
        serviceNameEdit->setText(ds.text(QStringLiteral("服务名称")));
    }
    serviceList->hide();
    usesEdit->setFocus();
}

void TjcxfForm::saveClicked()
{
    if (qv::trimmed(serviceCodeEdit->text()).isEmpty()) {
        qv::ui::showError(QStringLiteral("服务项目不能为空！"));
        findServiceButton->setFocus();
        return;
    }
    int uses = 0;
    double paid = 0;
    // A refusal is shown against the field it concerns, and the dialog stays open with the input
    // kept.
    if (const qv::Check refusal = qv::readCountItem(usesEdit->text(), paidEdit->text(), &uses, &paid)) {
        qv::ui::showRefusal(*refusal, {{qv::countItemField::uses, usesEdit}, {qv::countItemField::paid, paidEdit}});
        return;
    }
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    try {
        if (!ds.isOpen()) ds.open();
        if (m_modify) {
            if (ds.isEmpty()) return;
            // Changes the amount and the uses only; the service and the payment date set by the
            // append keep their stored values.
            ds.editRow({{QStringLiteral("交费金额"), paid}, {QStringLiteral("可用次数"), uses}});
        } else {
            ds.appendRow({{QStringLiteral("服务编号"), qv::trimmed(serviceCodeEdit->text())},
                          {QStringLiteral("服务名称"), qv::trimmed(serviceNameEdit->text())},
                          {QStringLiteral("交费金额"), paid},
                          {QStringLiteral("可用次数"), uses},
                          {QStringLiteral("交费日期"), qv::now()}});
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}

// QDialog takes both accept and reject through done, so the list is hidden and its dataset closed
// whether the user saves or cancels.
void TjcxfForm::done(int r)
{
    serviceList->hide();
    OstrelDMForm->ADODS_jcsp.close();
    QvDialog::done(r);
}
