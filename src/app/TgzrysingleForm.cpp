#include "app/TgzrysingleForm.h"

#include "app/operators.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TgzrysingleForm* gzrysingleForm = nullptr;

TgzrysingleForm::TgzrysingleForm(QWidget* parent) : QvDialog(QStringLiteral("操作人员"), parent)
{
    setObjectName(QStringLiteral("gzrysingleForm"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3->setEchoMode(QLineEdit::Password);
    makeOkCancel(BitBtn1, BitBtn2);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("操作人员："), this), 0, 0);
    g->addWidget(Edit1, 0, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(Edit2, QStringLiteral("操作密码："), this), 1, 0);
    g->addWidget(Edit2, 1, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(Edit3, QStringLiteral("重复密码："), this), 2, 0);
    g->addWidget(Edit3, 2, 1, 1, 2);
    g->addWidget(BitBtn1, 3, 1);
    g->addWidget(BitBtn2, 3, 2);
    qv::ui::registerInputMethodField(Edit1);
    connect(BitBtn1, &QPushButton::clicked, this, &TgzrysingleForm::BitBtn1Click);
    finishSetup(true, true);
}

void TgzrysingleForm::prepare()
{
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
}

void TgzrysingleForm::BitBtn1Click()
{
    qv::Check r;
    try {
        r = qv::addOperator(mainDb(), Edit1->text(), Edit2->text(), Edit3->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r) {
        qv::ui::showError(r->message);
        // A taken name empties all three boxes; differing passwords empty both password boxes.
        if (r->message == QStringLiteral("请输入不同的操作人员！")) Edit1->clear();
        if (r->message == QStringLiteral("请输入不同的操作人员！") || r->message == QStringLiteral("两次密码不同,请重新输入！")) {
            Edit2->clear();
            Edit3->clear();
        }
        (r->field == QLatin1String("name") ? Edit1 : Edit2)->setFocus();
        return;
    }
    accept();
}
