#include "checkout/TtcszForm.h"

#include "checkout/commissions.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TtcszForm* tcszForm = nullptr;

TtcszForm::TtcszForm(QWidget* parent) : QvDialog(QStringLiteral("多员工提成设置"), parent)
{
    setObjectName(QStringLiteral("tcszForm"));
    auto* g = new QGridLayout(this);
    Label1 = new QLabel(this);
    Label1->setMinimumWidth(380);
    Label1->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
    Edit1 = new QLineEdit(this);
    Edit1->setAlignment(Qt::AlignRight);
    qv::ui::installKeyFilter(Edit1, qv::ui::KeyFilter::Decimal);
    Label2 = qv::ui::captionFor(Edit1, QStringLiteral("本员工提成比例："), this);
    Label3 = new QLabel(QStringLiteral("%"), this);
    g->addWidget(Label1, 0, 0, 1, 3);
    g->addWidget(Label2, 1, 0);
    g->addWidget(Edit1, 1, 1);
    g->addWidget(Label3, 1, 2);
    g->addLayout(okCancelRow(BitBtn1, BitBtn2), 2, 0, 1, 3);
    connect(BitBtn1, &QPushButton::clicked, this, &TtcszForm::BitBtn1Click);
    finishSetup(true);
}

void TtcszForm::prepare(qv::commissions::Split* split, const QString& employee, int shares)
{
    m_split = split;
    m_employee = employee;
    Label1->setText(qv::commissions::shareSummary(split->mode, shares, split->remaining));
    Label2->setText(qv::commissions::shareCaption(split->mode));
    Edit1->setAccessibleName(Label2->text());
    Label3->setText(qv::commissions::shareUnit(split->mode));
    Edit1->setText(qv::money2(split->remaining));
    Edit1->setFocus();
    Edit1->selectAll();
}

void TtcszForm::BitBtn1Click()
{
    if (!m_split) return;
    if (qv::trimmed(Edit1->text()).isEmpty()) Edit1->setText(QStringLiteral("0"));
    try {
        const qv::commissions::Outcome r = qv::commissions::addShare(mainDb(), *m_split, m_employee, Edit1->text());
        if (!r.ok()) {
            r.warning ? qv::ui::showWarning(r.message) : qv::ui::showError(r.message);
            Edit1->setFocus();
            return;
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
