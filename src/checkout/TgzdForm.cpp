/*
 * Builds a five-field dialog and runs it modally: hang fills the fields and waits, okClicked
 * copies them into m_entry and accepts, and hang returns that copy.
 */
#include "checkout/TgzdForm.h"

#include "data/values.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TgzdForm* gzdForm = nullptr;

TgzdForm::TgzdForm(QWidget* parent) : QvDialog(QStringLiteral("挂帐单"), parent)
{
    setObjectName(QStringLiteral("gzdForm"));
    auto* g = new QGridLayout(this);
    struct Field {
        QLineEdit** edit;
        const char* caption;
    };
    // Holds the addresses of the member pointers so that the loop can set them; the order here
    // gives grid rows 0 to 4, leaving row 5 for the buttons.
    const Field fields[] = {{&cardEdit, "会员卡号："}, {&nameEdit, "会员姓名："}, {&phoneEdit, "联系电话："},
                            {&addressEdit, "联系地址："}, {&noteEdit, "备注信息："}};
    int row = 0;
    for (const Field& f : fields) {
        *f.edit = new QLineEdit(this);
        (*f.edit)->setMinimumWidth(260);
        g->addWidget(qv::ui::captionFor(*f.edit, QString::fromUtf8(f.caption), this), row, 0);
        g->addWidget(*f.edit, row, 1);
        if (*f.edit != cardEdit) qv::ui::registerInputMethodField(*f.edit);
        ++row;
    }
    cardEdit->setReadOnly(true);
    cardEdit->setFocusPolicy(Qt::NoFocus);
    g->addLayout(okCancelRow(okButton, cancelButton, QStringLiteral("确定挂单"), QStringLiteral("取消退出")), row, 0, 1, 2);
    connect(okButton, &QPushButton::clicked, this, &TgzdForm::okClicked);
    finishSetup(true, true);
}

std::optional<qv::bill::HangEntry> TgzdForm::hang(const qv::bill::HangEntry& member)
{
    cardEdit->setText(member.card);
    nameEdit->setText(member.name);
    phoneEdit->setText(member.phone);
    addressEdit->setText(member.address);
    noteEdit->setText(qv::trimmed(member.note));
    // The one window serves every bill, so the focus is set anew each time.
    nameEdit->setFocus();
    // On cancel m_entry may still hold an earlier bill's entry, so nothing is returned.
    if (showModal() != QDialog::Accepted) return std::nullopt;
    return m_entry;
}

void TgzdForm::okClicked()
{
    m_entry = {cardEdit->text(), nameEdit->text(), phoneEdit->text(), addressEdit->text(), noteEdit->text()};
    accept();
}
