/*
 * Adds or changes one discount mode of either kind: a deposit multiplied by a factor, or cash
 * given for an amount of accumulated consumption. openAdd fills in defaults and openModify loads
 * the stored row; both set m_modify, which saveClicked passes with the fields to qv::saveMode
 * before it requeries ADODS_yhfs. The combo index ties the parts together: 0 is the deposit kind,
 * 1 the conversion kind, and kindChanged shows the matching panel.
 */
#include "members/TyhfsForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/levels.h"
#include "widgets/refusal_ui.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TyhfsForm* yhfsForm = nullptr;

TyhfsForm::TyhfsForm(QWidget* parent) : QvDialog(QStringLiteral("优惠方式设置"), parent)
{
    setObjectName(QStringLiteral("yhfsForm"));
    codeEdit = new QLineEdit(this);
    nameEdit = new QLineEdit(this);
    qv::ui::registerInputMethodField(codeEdit);
    qv::ui::registerInputMethodField(nameEdit);
    kindCombo = new QComboBox(this);
    // The order matters: kindChanged, openModify and saveClicked work with the index, so a moved
    // or added entry has to be matched in all three.
    kindCombo->addItems({QStringLiteral("1:存款优惠"), QStringLiteral("2:消费金额转现金")});

    factorPanel = new QWidget(this);
    factorEdit = new QLineEdit(factorPanel);
    qv::ui::installKeyFilter(factorEdit, qv::ui::KeyFilter::Decimal);
    auto* p1 = new QHBoxLayout(factorPanel);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->addWidget(qv::ui::captionFor(factorEdit, QStringLiteral("实际存款 = 所付金额 X"), factorPanel));
    p1->addWidget(factorEdit);

    cashPanel = new QWidget(this);
    consumedEdit = new AmountEdit(cashPanel);
    cashEdit = new AmountEdit(cashPanel);
    auto* p2 = new QGridLayout(cashPanel);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->addWidget(qv::ui::captionFor(consumedEdit, QStringLiteral("累计消费"), cashPanel), 0, 0);
    p2->addWidget(consumedEdit, 0, 1);
    p2->addWidget(new QLabel(QStringLiteral("元"), cashPanel), 0, 2);
    p2->addWidget(qv::ui::captionFor(cashEdit, QStringLiteral("转换现金"), cashPanel), 1, 0);
    p2->addWidget(cashEdit, 1, 1);
    p2->addWidget(new QLabel(QStringLiteral("元"), cashPanel), 1, 2);

    auto* buttons = okCancelRow(okButton, cancelButton);

    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(codeEdit, QStringLiteral("编    号："), this), 0, 0);
    g->addWidget(codeEdit, 0, 1);
    g->addWidget(qv::ui::captionFor(nameEdit, QStringLiteral("优惠名称："), this), 1, 0);
    g->addWidget(nameEdit, 1, 1);
    g->addWidget(qv::ui::captionFor(kindCombo, QStringLiteral("优惠种类："), this), 2, 0);
    g->addWidget(kindCombo, 2, 1);
    g->addWidget(factorPanel, 3, 0, 1, 2);
    g->addWidget(cashPanel, 4, 0, 1, 2);
    g->addLayout(buttons, 5, 0, 1, 2);
    g->setColumnMinimumWidth(1, 220);

    connect(kindCombo, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(okButton, &QPushButton::clicked, this, &TyhfsForm::saveClicked);
    // The first entry was selected before the signal was connected, so the panels are set once by
    // hand.
    kindChanged();
    finishSetup(true);
}

void TyhfsForm::kindChanged()
{
    // Anything but index 1 counts as a deposit, even -1 for no selection; saveClicked splits the
    // kinds the same way.
    const bool deposit = kindCombo->currentIndex() != 1;
    factorPanel->setVisible(deposit);
    cashPanel->setVisible(!deposit);
}

void TyhfsForm::openAdd()
{
    m_modify = false;
    codeEdit->clear();
    nameEdit->clear();
    // Undoes the read-only state that an earlier openModify leaves behind.
    codeEdit->setReadOnly(false);
    nameEdit->setReadOnly(false);
    // By the caption's formula a factor of 1 turns 100 paid into a deposit of 100; 1.1 would give
    // 110.
    factorEdit->setText(QStringLiteral("1"));
    consumedEdit->setText(QStringLiteral("0"));
    cashEdit->setText(QStringLiteral("0"));
    kindCombo->setCurrentIndex(0);
    // Qt signals an index change only when the index really changes, so the panels are also set
    // directly.
    kindChanged();
    codeEdit->setFocus();
    showModal();
}

void TyhfsForm::openModify(const QString& code)
{
    QVector<QVector<QVariant>> rows;
    try {
        // The columns are read by position below: 5 is the kind, 2 the factor, 3 and 4 the two
        // amounts.
        mainDb().query(QStringLiteral("select [编号],[优惠名称],[优惠量],[累计消费],[转换现金],[优惠编号] from [优惠方式] where [编号]=:bh"),
                       {{QStringLiteral("bh"), code}}, nullptr, &rows);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // The mode is gone: returns silently, before m_modify or a field is touched.
    if (rows.isEmpty()) return;
    const auto& r = rows.first();
    m_modify = true;
    codeEdit->setText(r.value(0).toString());
    nameEdit->setText(r.value(1).toString());
    codeEdit->setReadOnly(true);
    nameEdit->setReadOnly(true);
    // The fields of the other kind get the same defaults as in openAdd, so switching the kind does
    // not bring up figures left from another mode. A stored kind other than ConsumptionToCash is
    // shown as a deposit.
    if (r.value(5).toInt() == qv::ConsumptionToCash) {
        factorEdit->setText(QStringLiteral("1"));
        consumedEdit->setText(qv::shortNumber(r.value(3).toDouble()));
        cashEdit->setText(qv::shortNumber(r.value(4).toDouble()));
        kindCombo->setCurrentIndex(1);
    } else {
        factorEdit->setText(qv::money2(r.value(2).toDouble()));
        consumedEdit->setText(QStringLiteral("0"));
        cashEdit->setText(QStringLiteral("0"));
        kindCombo->setCurrentIndex(0);
    }
    kindChanged();
    kindCombo->setFocus();
    showModal();
}

void TyhfsForm::saveClicked()
{
    qv::ModeEntry entry;
    entry.code = codeEdit->text();
    entry.name = nameEdit->text();
    entry.kind = kindCombo->currentIndex() == 1 ? qv::ConsumptionToCash : qv::DepositBonus;
    // The texts are passed as typed, those of the hidden panel included; entry.kind tells which
    // kind was chosen.
    entry.factor = factorEdit->text();
    entry.step = consumedEdit->text();
    entry.cash = cashEdit->text();
    try {
        // A refusal returns before the requery and accept, so the dialog stays open with the
        // input.
        if (auto refusal = qv::saveMode(mainDb(), entry, m_modify)) {
            qv::ui::showRefusal(*refusal, {{qv::modeField::code, codeEdit}, {qv::modeField::name, nameEdit}, {qv::modeField::factor, factorEdit},
                                           {qv::modeField::step, consumedEdit}, {qv::modeField::cash, cashEdit}});
            return;
        }
        OstrelDMForm->ADODS_yhfs.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
