/*
 * Edits the shop's own contact data, which is saved by closing the window. openWindow() loads the
 * row into five boxes and shows the dialog; closing leads through done(), which calls FormClose()
 * to write the boxes back before the base class ends the dialog. After a successful write the new
 * shop name also goes to the session and the main window.
 */
#include "app/TuserinfoForm.h"

#include "app/TmainForm.h"
#include "app/session.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TuserinfoForm* userinfoForm = nullptr;

// The order is shared: index i means the same column here, in the select list of openWindow() and
// in v[i] of FormClose(). A change to one needs the same change in the others.
static const char* const kColumns[5] = {"用户名称", "联系地址", "联系电话", "邮政编码", "Email"};

TuserinfoForm::TuserinfoForm(QWidget* parent) : QvDialog(QStringLiteral("用户信息设置"), parent)
{
    setObjectName(QStringLiteral("userinfoForm"));
    auto* g = new QGridLayout(this);
    auto* heading = new QLabel(QStringLiteral("本软件用户信息"), this);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);
    g->addWidget(heading, 0, 0, 1, 2, Qt::AlignCenter);
    for (int i = 0; i < 5; ++i) {
        Edit[i] = new QLineEdit(this);
        Edit[i]->setMinimumWidth(280);
        g->addWidget(qv::ui::captionFor(Edit[i], QString::fromUtf8(kColumns[i]), this), i + 1, 0);
        g->addWidget(Edit[i], i + 1, 1);
        qv::ui::registerInputMethodField(Edit[i]);
    }
    finishSetup(true, true);
}

void TuserinfoForm::openWindow()
{
    try {
        QVector<QVector<QVariant>> rows;
        mainDb().query(QStringLiteral("select [用户名称],[联系地址],[联系电话],[邮政编码],[Email] from [用户信息]"), {}, nullptr, &rows);
        // Without a row all five boxes are emptied, so no text from an earlier opening remains.
        for (int i = 0; i < 5; ++i) Edit[i]->setText(rows.isEmpty() ? QString() : rows.first().value(i).toString());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        // The window must not appear after a failed read: closing it would save whatever the boxes
        // held over the stored data.
        return;
    }
    Edit[0]->setFocus();
    showModal();
}

// The window has no buttons: Esc closes it like the close box, and both save.
void TuserinfoForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) { close(); return; }
    QvDialog::keyPressEvent(e);
}

void TuserinfoForm::done(int r)
{
    FormClose();
    QvDialog::done(r);
}

void TuserinfoForm::FormClose()
{
    QString v[5];
    for (int i = 0; i < 5; ++i) v[i] = qv::trimmed(Edit[i]->text());
    try {
        // There is no where clause, so the statement relies on the table holding a single row.
        mainDb().exec(QStringLiteral("update [用户信息] set [用户名称]=:yhmc,[联系地址]=:lxdz,[联系电话]=:lxdh,[邮政编码]=:yzbm,[Email]=:Email"),
                      {{QStringLiteral("yhmc"), v[0]}, {QStringLiteral("lxdz"), v[1]}, {QStringLiteral("lxdh"), v[2]},
                       {QStringLiteral("yzbm"), v[3]}, {QStringLiteral("Email"), v[4]}});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // Comes after the write, so a name that could not be stored reaches neither the session nor
    // the main window.
    qv::setCurrentShopName(v[0]);
    mainForm->setShopName(v[0]);
}
