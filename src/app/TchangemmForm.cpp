#include "app/TchangemmForm.h"

#include "app/operators.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TchangemmForm* changemmForm = nullptr;

TchangemmForm::TchangemmForm(QWidget* parent) : QvDialog(QStringLiteral("更改密码"), parent)
{
    setObjectName(QStringLiteral("changemmForm"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit2->setEchoMode(QLineEdit::Password);
    makeOkCancel(BitBtn1, BitBtn2);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("原密码："), this), 0, 0);
    g->addWidget(Edit1, 0, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(Edit2, QStringLiteral("新密码："), this), 1, 0);
    g->addWidget(Edit2, 1, 1, 1, 2);
    g->addWidget(BitBtn1, 2, 1);
    g->addWidget(BitBtn2, 2, 2);
    connect(BitBtn1, &QPushButton::clicked, this, &TchangemmForm::BitBtn1Click);
    finishSetup(true, true);
}

void TchangemmForm::prepare(const QString& operatorName)
{
    m_operator = operatorName;
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

void TchangemmForm::BitBtn1Click()
{
    qv::Check r;
    try {
        r = qv::changePassword(mainDb(), m_operator, Edit1->text(), Edit2->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r) {
        qv::ui::showError(r->message);
        if (r->field == QLatin1String("old")) {
            Edit1->clear();
            Edit1->setFocus();
        } else {
            Edit2->setFocus();
        }
        return;
    }
    accept();
}
