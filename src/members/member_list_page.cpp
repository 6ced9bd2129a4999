/*
 * Shows the members of the shared data set ADODS_hyxx in a grid and starts the commands on them.
 * The constructor wires grid, buttons and menu; commands that need a member take the card number
 * from the data set's current row at the moment of the click. Opening the page clears the search,
 * reopens the data set and starts reading the searched columns in slices. A search filters that
 * same data set and keeps its text in m_searched, which the export passes on. Deletion and import
 * refresh the list themselves, the first by a requery, the second by opening it anew.
 */
#include "members/member_list_page.h"

#include "members/card_services_ui.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/ThyxxForm.h"
#include "members/member_import_ui.h"
#include "members/member_records.h"
#include "widgets/refusal_ui.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"
#include "widgets/messages.h"
#include "widgets/slice_runner.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// OstrelDMForm must be there before the page is built, since the grid is handed a pointer to its
// data set. The widgets have the page as parent, so Qt deletes them with it.
MemberListPage::MemberListPage(QWidget* parent) : MainPage(QStringLiteral("会员管理"), parent)
{
    searchEdit = new QLineEdit(this);
    searchEdit->setFixedWidth(220);
    qv::ui::registerInputMethodField(searchEdit);
    searchButton = new QPushButton(QStringLiteral("查询"), this);
    membersGrid = new DataGrid(this);
    prefetch = new SliceRunner(this);
    prefetch->setBackground(true);
    membersGrid->setObjectName(QStringLiteral("membersGrid"));
    membersGrid->setAccessibleName(QStringLiteral("会员信息列表"));
    membersGrid->setDataSet(&OstrelDMForm->ADODS_hyxx);
    membersGrid->setTitlesCentred(true);
    // Makes Qt emit customContextMenuRequested on a right click; without this policy the
    // connection that opens PopupMenu1 over the grid would never fire.
    membersGrid->setContextMenuPolicy(Qt::CustomContextMenu);

    addMemberButton = new QPushButton(QStringLiteral("添加会员"), this);
    modifyMemberButton = new QPushButton(QStringLiteral("修改信息"), this);
    deleteMemberButton = new QPushButton(QStringLiteral("删除会员"), this);
    rechargeButton = new QPushButton(QStringLiteral("会员续费"), this);
    countRechargeButton = new QPushButton(QStringLiteral("计次卡续费"), this);
    otherActionsButton = new QPushButton(QStringLiteral("其它操作"), this);
    importButton = new QPushButton(QStringLiteral("导入会员"), this);
    exportButton = new QPushButton(QStringLiteral("导出会员"), this);

    // One menu serves both the grid's right click and the 其它操作 button, so an action added here
    // appears in both places.
    PopupMenu1 = new QMenu(this);
    N15 = PopupMenu1->addAction(QStringLiteral("会员卡挂失"));
    N16 = PopupMenu1->addAction(QStringLiteral("取消挂失"));
    N17 = PopupMenu1->addAction(QStringLiteral("会员换卡"));
    N18 = PopupMenu1->addAction(QStringLiteral("会员卡转帐"));
    N19 = PopupMenu1->addAction(QStringLiteral("查看会员卡信息"));

    auto* search = new QHBoxLayout;
    search->addWidget(qv::ui::captionFor(searchEdit, QStringLiteral("输入会员卡号或姓名："), this));
    search->addWidget(searchEdit);
    search->addWidget(searchButton);
    search->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {addMemberButton, modifyMemberButton, deleteMemberButton, rechargeButton, countRechargeButton, otherActionsButton, importButton, exportButton}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* col = new QVBoxLayout(this);
    col->addLayout(search);
    col->addWidget(membersGrid, 1);
    col->addLayout(buttons);

    connect(searchButton, &QPushButton::clicked, this, &MemberListPage::searchClicked);
    connect(searchEdit, &QLineEdit::returnPressed, this, &MemberListPage::searchClicked);
    connect(addMemberButton, &QPushButton::clicked, this, &MemberListPage::BitBtn19Click);
    connect(modifyMemberButton, &QPushButton::clicked, this, &MemberListPage::BitBtn20Click);
    // A double click on a row does the same as 修改信息; the handler itself checks that there is a
    // member to open.
    connect(membersGrid, &DataGrid::rowDoubleClicked, this, &MemberListPage::BitBtn20Click);
    connect(deleteMemberButton, &QPushButton::clicked, this, &MemberListPage::BitBtn21Click);
    connect(otherActionsButton, &QPushButton::clicked, this, &MemberListPage::otherActionsClicked);
    connect(importButton, &QPushButton::clicked, this, &MemberListPage::importClicked);
    connect(exportButton, &QPushButton::clicked, this, &MemberListPage::exportClicked);
    // A scroll area reports this point in viewport coordinates, so it is mapped through the
    // viewport and not the grid; popup needs a screen position.
    connect(membersGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(membersGrid->viewport()->mapToGlobal(p)); });
    // Card services and recharges act on the highlighted member (nothing when the list is empty).
    const auto highlighted = [] {
        // Each connection below holds a copy of this lambda, but the row is looked up at every
        // click, so a changed row, filter or reopened list is taken into account. isOpen is tested
        // first, before the rows are asked for.
        qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
        return ds.isOpen() && !ds.isEmpty() ? ds.text(QStringLiteral("会员卡号")) : QString();
    };
    // Passing the page as context object ends these connections with the page, even though the
    // lambdas call free functions and capture nothing of it.
    connect(rechargeButton, &QPushButton::clicked, this, [highlighted] { qv::ui::openRecharge(highlighted()); });
    connect(countRechargeButton, &QPushButton::clicked, this, [highlighted] { qv::ui::openCountRecharge(highlighted()); });
    connect(N15, &QAction::triggered, this, [highlighted] { qv::ui::reportLoss(highlighted()); });
    connect(N16, &QAction::triggered, this, [highlighted] { qv::ui::cancelLoss(highlighted()); });
    connect(N17, &QAction::triggered, this, [highlighted] { qv::ui::openReplacement(highlighted()); });
    connect(N18, &QAction::triggered, this, [highlighted] { qv::ui::openTransfer(highlighted()); });
    connect(N19, &QAction::triggered, this, [highlighted] { qv::ui::openCardInfo(highlighted()); });
}

// Does the same as openListsSoon, as finishLists has nothing left to do. importClicked also uses
// it to show the new members.
void MemberListPage::openLists()
{
    openListsSoon();
    finishLists();
}

// Opens the list afresh with all members: the search text, its remembered copy and the filter are
// reset together, so that the box, the rows and a later export agree.
void MemberListPage::openListsSoon()
{
    searchEdit->clear();
    m_searched.clear();
    // Stops the reading left from an earlier opening before the data set is closed, because its
    // steps work on that same data set.
    prefetch->cancel();
    try {
        // The filter goes while the data set is closed, so that opening it already gives the full
        // list. If this fails, the error is shown and no reading is started.
        OstrelDMForm->ADODS_hyxx.close();
        OstrelDMForm->ADODS_hyxx.clearFilter();
        OstrelDMForm->ADODS_hyxx.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // The list holds only the rows on screen; its keys and the two searched columns are read a
    // chunk at a time on idle turns, so that the first search scans them at once. A search before
    // that reads the rest itself.
    auto size = std::make_shared<StepSize>(2048, 256, 32768);
    // The step runs on later turns, after this function has returned, so it shares ownership of
    // size; the pointer also lets the slices keep one common state from step to step.
    prefetch->start(
        [size] {
            try {
                return size->run([](int rows) { return OstrelDMForm->ADODS_hyxx.prefetchStep({QStringLiteral("会员卡号"), QStringLiteral("会员姓名")}, rows); });
            } catch (const qv::DbError&) {
                // Only a head start: a search reads the columns again and shows the error then.
                return true;
            }
        },
        {});
}

// The list is open from the start (its rows on screen are read as they are shown): the head start
// of the searched columns goes on, the first search finishes it.
void MemberListPage::finishLists() {}

// Gives an empty text instead of a card when there is no current row, by the same test as the
// lambda in the constructor.
QString MemberListPage::currentCard() const
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    if (!ds.isOpen() || ds.isEmpty()) return {};
    return ds.text(QStringLiteral("会员卡号"));
}

// While the list is closed nothing changes, not even m_searched. Otherwise the text and the filter
// are set together, which exportClicked relies on; a text that is blank after trimming brings back
// all members.
void MemberListPage::searchClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    if (!ds.isOpen()) return;
    const QString t = qv::trimmed(searchEdit->text());
    m_searched = t;
    if (t.isEmpty()) ds.clearFilter();
    else ds.setFilter(qv::RowFilter::cardOrName(t));
}

void MemberListPage::BitBtn19Click() { hyxxForm->openAdd(); }

// Needs its own check for an empty list, because the button stays enabled and an empty card number
// must not reach openModify.
void MemberListPage::BitBtn20Click()
{
    if (!OstrelDMForm->ADODS_hyxx.isOpen() || OstrelDMForm->ADODS_hyxx.isEmpty()) return;
    hyxxForm->openModify(currentCard());
}

// The card number is taken once, before any window opens, so that the refusal, the question and
// the deletion all concern the same member.
void MemberListPage::BitBtn21Click()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    if (!ds.isOpen() || ds.isEmpty()) return;
    const QString card = ds.text(QStringLiteral("会员卡号"));
    // Comes before the question, so that the user is not asked to confirm a deletion that will be
    // refused.
    if (auto refusal = qv::refuseMemberDelete(card)) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    if (!qv::ui::askOkCancel(QStringLiteral("该会员的充值记录、消费记录等所有信息会被删除，是否要删除当前会员？"), QStringLiteral("删除"))) return;
    try {
        // The deletion is committed before the requery. If deleting fails, the requery is skipped
        // and the list stays as it was; if only the requery fails, the error is shown although the
        // member is gone.
        qv::deleteMember(mainDb(), card);
        ds.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void MemberListPage::otherActionsClicked() { PopupMenu1->popup(QCursor::pos()); }

// A window closed without an import leaves the list and its search alone. After an import the
// search is cleared as well, so the new members are not hidden by an old filter.
void MemberListPage::importClicked()
{
    if (qv::ui::openMemberImport(this)) openLists();
}

void MemberListPage::exportClicked()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_hyxx;
    if (!ds.isOpen()) return;
    // The data set's own filter state decides, and an empty text stands for all members. The
    // remembered search is used, not the box, whose text may have been edited since 查询 was
    // pressed.
    qv::ui::exportMemberList(this, ds.isFiltered() ? m_searched : QString());
}
