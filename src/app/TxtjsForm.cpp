/*
 * Shows a built-in introduction text in a dialog whose one button closes it; nothing is loaded or
 * saved.
 */
#include "app/TxtjsForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TxtjsForm* xtjsForm = nullptr;

TxtjsForm::TxtjsForm(QWidget* parent) : QvDialog(QStringLiteral("软件简介"), parent)
{
    setObjectName(QStringLiteral("xtjsForm"));
    introEdit = new QPlainTextEdit(this);
    // Read-only still allows the text to be selected and copied, which a disabled box would not.
    introEdit->setReadOnly(true);
    // The box keeps this size whatever the text length; longer text scrolls instead of stretching
    // the dialog.
    introEdit->setFixedSize(460, 260);
    introEdit->setPlainText(QStringLiteral(
        "Quorvia会员管理系统是为美容美发、洗车、健身等服务门店设计的会员卡与收银软件。\n\n"
        "主要功能：\n"
        "· 会员登记与发卡，储值卡与计次卡的余额管理；\n"
        "· 按会员卡等级折扣开单收银，支持储值卡、现金、信用卡、联合付款与挂帐；\n"
        "· 消费积分与积分兑换商品；\n"
        "· 员工提成分配；\n"
        "· 商品进退货与库存；\n"
        "· 生日、余额、到期及事件提醒；\n"
        "· 会员、商品、提成与综合统计报表，可打印预览与保存为PDF；\n"
        "· 操作员分级权限、数据备份与恢复。\n\n"
        "全部数据保存在一个加密的数据库文件中。"));
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    auto* l = new QVBoxLayout(this);
    l->addWidget(introEdit);
    l->addWidget(closeButton, 0, Qt::AlignRight);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    finishSetup(false);
}

