#include "app/TreloginForm.h"

#include "app/TmainForm.h"
#include "app/operators.h"
#include "app/session.h"
#include "data/OstrelDM.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TreloginForm* reloginForm = nullptr;

TreloginForm::TreloginForm(QWidget* parent) : QvDialog(QStringLiteral("重新登陆"), parent)
{
    setObjectName(QStringLiteral("reloginForm"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setMinimumWidth(180);
    Edit1 = new QLineEdit(this);
    Edit1->setEchoMode(QLineEdit::Password);
    makeOkCancel(BitBtn1, BitBtn2, QStringLiteral("登陆"));
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(ComboBox1, QStringLiteral("操作人员："), this), 0, 0);
    g->addWidget(ComboBox1, 0, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("用户密码："), this), 1, 0);
    g->addWidget(Edit1, 1, 1, 1, 2);
    g->addWidget(BitBtn1, 2, 1);
    g->addWidget(BitBtn2, 2, 2);
    connect(ComboBox1, &QComboBox::activated, this, [this] { Edit1->setFocus(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TreloginForm::BitBtn1Click);
    finishSetup(true);
}

void TreloginForm::prepare()
{
    ComboBox1->clear();
    try {
        ComboBox1->addItems(qv::operatorNames(mainDb()));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    Edit1->clear();
}

void TreloginForm::BitBtn1Click()
{
    const QString name = ComboBox1->currentText();
    qv::LoginResult r;
    try {
        r = qv::checkLogin(mainDb(), name, Edit1->text());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    if (r == qv::LoginResult::NoSuchOperator) {
        qv::ui::showError(QStringLiteral("查无此人！"));
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setFocus();
        return;
    }
    if (r == qv::LoginResult::WrongPassword) {
        qv::ui::showError(QStringLiteral("输入的密码不正确不能登陆！"));
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    qv::setCurrentOperator(name);
    mainForm->setOperatorPanel(name);
    accept();
}
