#include "members/member_list_page.h"

#include "members/card_services_ui.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/ThyxxForm.h"
#include "members/member_records.h"
#include "widgets/refusal_ui.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"
#include "widgets/messages.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

MemberListPage::MemberListPage(QWidget* parent) : MainPage(QStringLiteral("会员管理"), parent)
{
    Edit1 = new QLineEdit(this);
    Edit1->setFixedWidth(220);
    qv::ui::registerInputMethodField(Edit1);
    BitBtn18 = new QPushButton(QStringLiteral("查询"), this);
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("会员信息列表"));
    DBGrid1->setDataSet(&OstrelDMForm->ADODS_hyxx);
    DBGrid1->setTitlesCentred(true);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    BitBtn19 = new QPushButton(QStringLiteral("添加会员"), this);
    BitBtn20 = new QPushButton(QStringLiteral("修改信息"), this);
    BitBtn21 = new QPushButton(QStringLiteral("删除会员"), this);
    BitBtn22 = new QPushButton(QStringLiteral("会员续费"), this);
    BitBtn36 = new QPushButton(QStringLiteral("计次卡续费"), this);
    BitBtn23 = new QPushButton(QStringLiteral("其它操作"), this);

    PopupMenu1 = new QMenu(this);
    N15 = PopupMenu1->addAction(QStringLiteral("会员卡挂失"));
    N16 = PopupMenu1->addAction(QStringLiteral("取消挂失"));
    N17 = PopupMenu1->addAction(QStringLiteral("会员换卡"));
    N18 = PopupMenu1->addAction(QStringLiteral("会员卡转帐"));
    N19 = PopupMenu1->addAction(QStringLiteral("查看会员卡信息"));

    auto* search = new QHBoxLayout;
    search->addWidget(qv::ui::captionFor(Edit1, QStringLiteral("输入会员卡号或姓名："), this));
    search->addWidget(Edit1);
    search->addWidget(BitBtn18);
    search->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn19, BitBtn20, BitBtn21, BitBtn22, BitBtn36, BitBtn23}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* col = new QVBoxLayout(this);
    col->addLayout(search);
    col->addWidget(DBGrid1, 1);
    col->addLayout(buttons);

    connect(BitBtn18, &QPushButton::clicked, this, &MemberListPage::BitBtn18Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &MemberListPage::BitBtn18Click);
    connect(BitBtn19, &QPushButton::clicked, this, &MemberListPage::BitBtn19Click);
    connect(BitBtn20, &QPushButton::clicked, this, &MemberListPage::BitBtn20Click);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &MemberListPage::BitBtn20Click);
    connect(BitBtn21, &QPushButton::clicked, this, &MemberListPage::BitBtn21Click);
    connect(BitBtn23, &QPushButton::clicked, this, &MemberListPage::BitBtn23Click);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // Card services and recharges act on the highlighted member (nothing when the list is empty).
    const auto highlighted = [] {
        qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
        return ds.isOpen() && !ds.isEmpty() ? ds.text(QStringLiteral("会员卡号")) : QString();
    };
    connect(BitBtn22, &QPushButton::clicked, this, [highlighted] { qv::ui::openRecharge(highlighted()); });
    connect(BitBtn36, &QPushButton::clicked, this, [highlighted] { qv::ui::openCountRecharge(highlighted()); });
    connect(N15, &QAction::triggered, this, [highlighted] { qv::ui::reportLoss(highlighted()); });
    connect(N16, &QAction::triggered, this, [highlighted] { qv::ui::cancelLoss(highlighted()); });
    connect(N17, &QAction::triggered, this, [highlighted] { qv::ui::openReplacement(highlighted()); });
    connect(N18, &QAction::triggered, this, [highlighted] { qv::ui::openTransfer(highlighted()); });
    connect(N19, &QAction::triggered, this, [highlighted] { qv::ui::openCardInfo(highlighted()); });
}

void MemberListPage::openLists()
{
    Edit1->clear();
    try {
        OstrelDMForm->ADODS_hyxx.close();
        OstrelDMForm->ADODS_hyxx.clearFilter();
        OstrelDMForm->ADODS_hyxx.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

QString MemberListPage::currentCard() const
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    if (!ds.isOpen() || ds.isEmpty()) return {};
    return ds.text(QStringLiteral("会员卡号"));
}

void MemberListPage::BitBtn18Click()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    if (!ds.isOpen()) return;
    const QString t = qv::trimmed(Edit1->text());
    if (t.isEmpty()) ds.clearFilter();
    else ds.setFilter(qv::RowFilter::contains(QStringLiteral("会员卡号"), t) || qv::RowFilter::contains(QStringLiteral("会员姓名"), t));
}

void MemberListPage::BitBtn19Click() { hyxxForm->openAdd(); }

void MemberListPage::BitBtn20Click()
{
    if (!OstrelDMForm->ADODS_hyxx.isOpen() || OstrelDMForm->ADODS_hyxx.isEmpty()) return;
    hyxxForm->openModify(currentCard());
}

void MemberListPage::BitBtn21Click()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    if (!ds.isOpen() || ds.isEmpty()) return;
    const QString card = ds.text(QStringLiteral("会员卡号"));
    if (auto refusal = qv::refuseMemberDelete(card)) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    if (!qv::ui::askOkCancel(QStringLiteral("该会员的充值记录、消费记录等所有信息会被删除，是否要删除当前会员？"), QStringLiteral("删除"))) return;
    try {
        qv::deleteMember(mainDb(), card);
        ds.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void MemberListPage::BitBtn23Click() { PopupMenu1->popup(QCursor::pos()); }
