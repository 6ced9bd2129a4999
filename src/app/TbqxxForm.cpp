#include "app/TbqxxForm.h"

#include "app/database_choice.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TbqxxForm* bqxxForm = nullptr;

TbqxxForm::TbqxxForm(QWidget* parent) : QvDialog(QStringLiteral("版权信息"), parent)
{
    setObjectName(QStringLiteral("bqxxForm"));
    auto* name = new QLabel(QStringLiteral("Quorvia会员管理系统"), this);
    QFont f = name->font();
    // The size is relative to the label's own font: 9 points become 17.
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    name->setFont(f);
    auto* version = new QLabel(QStringLiteral("版本：5.0版"), this);
    auto* note = new QLabel(QStringLiteral("版权所有 © Quorvia。保留所有权利。"), this);
    // Where the database lives: the file a shop owner can find and copy, or the server's database.
    auto* dataFolder = new QLabel(qv::databaseInUse(), this);
    dataFolder->setObjectName(QStringLiteral("dataFolderLabel"));
    // Lets the user select the text with the mouse and copy it.
    dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dataFolder->setAccessibleName(dataFolder->text());
    okButton = new QPushButton(QStringLiteral("确定"), this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(40, 24, 40, 16);
    l->addWidget(name, 0, Qt::AlignCenter);
    l->addWidget(version, 0, Qt::AlignCenter);
    l->addWidget(note, 0, Qt::AlignCenter);
    l->addWidget(dataFolder, 0, Qt::AlignCenter);
    l->addWidget(okButton, 0, Qt::AlignCenter);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    finishSetup(false);
}
