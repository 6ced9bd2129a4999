/*
 * Takes a new operator's name and a password typed twice and leaves the checking and adding to
 * qv::addOperator(). prepare() runs before each showing, because the global window is reused and
 * would still hold the last entries. It ends with accept() only after the operator was added, and
 * TczszForm reads its lists again on that result.
 */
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
    operatorEdit = new QLineEdit(this);
    passwordEdit = new QLineEdit(this);
    repeatEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    repeatEdit->setEchoMode(QLineEdit::Password);
    makeOkCancel(okButton, cancelButton);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(operatorEdit, QStringLiteral("操作人员："), this), 0, 0);
    g->addWidget(operatorEdit, 0, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(passwordEdit, QStringLiteral("操作密码："), this), 1, 0);
    g->addWidget(passwordEdit, 1, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(repeatEdit, QStringLiteral("重复密码："), this), 2, 0);
    g->addWidget(repeatEdit, 2, 1, 1, 2);
    g->addWidget(okButton, 3, 1);
    g->addWidget(cancelButton, 3, 2);
    qv::ui::registerInputMethodField(operatorEdit);
    connect(okButton, &QPushButton::clicked, this, &TgzrysingleForm::okClicked);
    finishSetup(true, true);
}

void TgzrysingleForm::prepare()
{
    operatorEdit->clear();
    passwordEdit->clear();
    repeatEdit->clear();
    operatorEdit->setFocus();
}

void TgzrysingleForm::okClicked()
{
    qv::Check r;
    try {
        r = qv::addOperator(mainDb(), operatorEdit->text(), passwordEdit->text(), repeatEdit->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // A refusal keeps the window open for another try. Field "name" puts the focus in the name
    // box, any other field in the first password box.
    if (r) {
        qv::ui::showError(r->message);
        // A taken name empties all three boxes; differing passwords empty both password boxes.
        if (r->message == QStringLiteral("请输入不同的操作人员！")) operatorEdit->clear();
        // Refusals are told apart by their exact text, so these strings must stay identical to the
        // messages from addOperator(); otherwise the boxes keep their contents.
        if (r->message == QStringLiteral("请输入不同的操作人员！") || r->message == QStringLiteral("两次密码不同,请重新输入！")) {
            passwordEdit->clear();
            repeatEdit->clear();
        }
        (r->field == QLatin1String("name") ? operatorEdit : passwordEdit)->setFocus();
        return;
    }
    accept();
}
