/*
 * Shows the members as a tree by introducer, beside a summary of the pressed member and a grid of
 * those it introduced. Coming to the page runs buildTree, which keeps the tree when the database's
 * change stamp equals m_builtStamp and otherwise rebuilds the model and reopens the grid. Typing a
 * card number only selects its node; pressing or activating a node fills the summary and filters
 * the grid. Pressing the root goes back to all members through showAllMembers, which the other
 * paths also use to reset the right side.
 */
#include "members/hierarchy_page.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/hierarchy.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"
#include "widgets/messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString kAllMembers = QStringLiteral("所有会员");
}

HierarchyPage::HierarchyPage(QWidget* parent) : MainPage(QStringLiteral("会员分级列表"), parent)
{
    auto* treeBox = new QGroupBox(QStringLiteral("会员分级列表"), this);
    cardEdit = new QLineEdit(treeBox);
    qv::ui::registerInputMethodField(cardEdit);
    membersTree = new QTreeView(treeBox);
    membersModel = new qv::HierarchyModel(this);
    membersTree->setModel(membersModel);
    membersTree->setHeaderHidden(true);
    membersTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    membersTree->setAccessibleName(QStringLiteral("会员分级列表"));
    // Lets the view measure one row and use its height for the others, which keeps long lists
    // quick to lay out.
    membersTree->setUniformRowHeights(true);
    auto* treeCol = new QVBoxLayout(treeBox);
    auto* search = new QHBoxLayout;
    search->addWidget(qv::ui::captionFor(cardEdit, QStringLiteral("会员卡号："), treeBox));
    search->addWidget(cardEdit, 1);
    treeCol->addLayout(search);
    treeCol->addWidget(membersTree, 1);
    // 280 wide where there is room, narrower on a small screen.
    treeBox->setMinimumWidth(200);
    treeBox->setMaximumWidth(280);
    treeBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* info = new QGroupBox(QStringLiteral("当前会员信息"), this);
    auto* form = new QGridLayout(info);
    const QStringList captions{QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), QStringLiteral("加入日期："),
                               QStringLiteral("会员级别："), QStringLiteral("会员积分："), QStringLiteral("累计消费：")};
    // Addresses of the label members, so that the loop can create each one. Their order must match
    // captions, or values appear beside the wrong caption.
    QLabel** values[] = {&cardLabel, &nameLabel, &joinedLabel, &levelLabel, &pointsLabel, &spentLabel};
    for (int i = 0; i < 6; ++i) {
        *values[i] = new QLabel(info);
        (*values[i])->setMinimumWidth(90);
        (*values[i])->setStyleSheet(QStringLiteral("color: rgb(0,0,160);"));
        (*values[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* caption = qv::ui::captionFor(*values[i], captions[i], info);
        // Three caption and value pairs to a row: i = 4 (会员积分) puts its caption in row 1, column 2
        // and its value in column 3.
        form->addWidget(caption, i / 3, (i % 3) * 2);
        form->addWidget(*values[i], i / 3, (i % 3) * 2 + 1);
    }

    gridTitleLabel = new QLabel(kAllMembers, this);
    QFont f = gridTitleLabel->font();
    f.setBold(true);
    gridTitleLabel->setFont(f);
    introducedGrid = new DataGrid(this);
    introducedGrid->setAccessibleName(kAllMembers);
    // The grid is narrowed by introducer only: its card numbers need not come with its keys.
    OstrelDMForm->ADODS_hydjxx.setOrderTextsWithKeys(false);
    introducedGrid->setDataSet(&OstrelDMForm->ADODS_hydjxx);
    // Hidden from view but still needed in the data set, because memberPressed filters on it.
    introducedGrid->setHiddenColumns({QStringLiteral("介绍人")});
    introducedGrid->setTitlesCentred(true);

    auto* rightCol = new QVBoxLayout;
    rightCol->addWidget(info);
    rightCol->addWidget(gridTitleLabel);
    rightCol->addWidget(introducedGrid, 1);
    auto* row = new QHBoxLayout(this);
    row->addWidget(treeBox);
    row->addLayout(rightCol, 1);

    connect(cardEdit, &QLineEdit::returnPressed, this, &HierarchyPage::cardEntered);
    connect(membersTree, &QTreeView::pressed, this, &HierarchyPage::memberPressed);
    // The keyboard reaches the same summary with Enter on a node.
    connect(membersTree, &QTreeView::activated, this, &HierarchyPage::memberPressed);
    // Opening the root, node 0, does not count; buildTree reads the flag to decide whether it has
    // to collapse anything.
    connect(membersTree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (qv::HierarchyModel::nodeOf(index) > 0) m_openedBelowRoot = true;
    });
}

void HierarchyPage::openLists()
{
    // The tree and the grid are read when the page is shown (activate), not with the other lists:
    // what was read before (another file after a restore) is let go, and read again at once if
    // the page is on screen.
    m_builtStamp.clear();
    OstrelDMForm->ADODS_listdjhy.close();
    OstrelDMForm->ADODS_hydjxx.close();
    // The data set is closed by now, so this resets the labels and title and leaves the filter
    // alone.
    showAllMembers();
    if (isVisible()) buildTree();
}

void HierarchyPage::activate() { buildTree(); }

void HierarchyPage::showAllMembers()
{
    for (QLabel* l : {cardLabel, nameLabel, joinedLabel, levelLabel, pointsLabel, spentLabel}) l->clear();
    gridTitleLabel->setText(kAllMembers);
    introducedGrid->setAccessibleName(kAllMembers);
    // The filter is touched only while the data set is open, as openLists calls this just after
    // closing it.
    if (OstrelDMForm->ADODS_hydjxx.isOpen()) OstrelDMForm->ADODS_hydjxx.clearFilter();
}

void HierarchyPage::buildTree()
{
    cardEdit->clear();
    // The tree reads a node's children as the view shows them. Nothing written since the last
    // build: the same tree, shown afresh with only the root open.
    qv::DataSet& grid = OstrelDMForm->ADODS_hydjxx;
    // Taken before the tree is read: a write that lands during the reading then makes the next
    // stamp differ, and the tree is built again. If the stamp cannot be read it stays empty, which
    // also forces a build.
    QString stamp;
    try {
        stamp = mainDb().changeStamp();
    } catch (const qv::DbError&) {
    }
    if (!stamp.isEmpty() && stamp == m_builtStamp && membersModel->isBuilt() && grid.isOpen()) {
        // Closing the nodes lays the root's children out again: only when one below it was opened.
        if (m_openedBelowRoot) membersTree->collapseAll();
        m_openedBelowRoot = false;
        membersTree->setCurrentIndex({});
        membersTree->scrollToTop();
        // collapseAll closes the root as well, and the user may have closed it, so it is opened
        // again.
        membersTree->expand(membersModel->index(0, 0));
        showAllMembers();
        return;
    }
    // Forgotten before the build and set only after it succeeds, so a failed build is tried again
    // on the next visit.
    m_builtStamp.clear();
    m_openedBelowRoot = false;
    try {
        membersModel->build(mainDb());
        m_builtStamp = stamp;
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        membersModel->clear();
    }
    // The model reset made the view forget what was open. The root exists even after clear, so
    // this index is valid when the build failed too.
    membersTree->expand(membersModel->index(0, 0));
    // The member grid follows the members as they are now, like the tree.
    try {
        grid.close();
        grid.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        // The tree may be fine, but without the stamp the next visit reads both again.
        m_builtStamp.clear();
    }
    showAllMembers();
}

void HierarchyPage::cardEntered()
{
    const QString card = qv::trimmed(cardEdit->text());
    if (card.isEmpty()) return;
    // The search may read further nodes into the model, so a member not yet shown is found too.
    // Without a match the selection stays as it was.
    const int node = membersModel->findCard(card);
    if (node < 0) return;
    // Opens each node above the match so that it can be seen. The root's parent is -1, which ends
    // the loop: for node 7 under node 3 it expands 3, then 0, then stops.
    for (int up = membersModel->parentNode(node); up >= 0; up = membersModel->parentNode(up))
        membersTree->expand(membersModel->indexOfNode(up));
    const QModelIndex index = membersModel->indexOfNode(node);
    membersTree->setCurrentIndex(index);
    membersTree->scrollTo(index);
    // Selecting the node does not run memberPressed; with the focus on the tree, Enter activates
    // the node and fills the summary.
    membersTree->setFocus();
}

void HierarchyPage::memberPressed(const QModelIndex& index)
{
    const int node = qv::HierarchyModel::nodeOf(index);
    if (node < 0) return;
    if (node == 0) {
        showAllMembers();
        return;
    }
    // The text is card, colon, name, split at the first colon, so a name may hold colons itself:
    // "0012:A:B" gives card 0012 and name A:B.
    const QString text = membersModel->nodeText(node);
    const QString card = qv::nodeCard(text);
    const QString name = qv::nodeName(text);
    cardLabel->setText(card);
    nameLabel->setText(name);
    qv::DataSet& m = OstrelDMForm->ADOQ_hykhxx;
    try {
        // Closed first so that open runs the query with the new card number.
        m.close();
        m.setParam(QStringLiteral("hykh"), card);
        m.open();
        if (!m.isEmpty()) {
            joinedLabel->setText(qv::showDate(m.date(QStringLiteral("加入日期"))));
            levelLabel->setText(m.text(QStringLiteral("会员卡等级")));
            pointsLabel->setText(QString::number(m.toInt(QStringLiteral("会员积分"))) + QStringLiteral("分"));
            spentLabel->setText(qv::shortNumber(m.toDouble(QStringLiteral("累计消费"))) + QStringLiteral("元"));
        } else {
            // No row for this card, for instance when the member was deleted after the tree was
            // read: the previous member's figures must not stay beside the new name.
            for (QLabel* l : {joinedLabel, levelLabel, pointsLabel, spentLabel}) l->clear();
        }
        m.close();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    const QString title = name + QStringLiteral("的下级会员");
    gridTitleLabel->setText(title);
    introducedGrid->setAccessibleName(title);
    qv::DataSet& grid = OstrelDMForm->ADODS_hydjxx;
    // Matches by card number, so the grid lists everyone introduced under that card, even when
    // several members share it and the tree hangs them under the first one only.
    if (grid.isOpen()) grid.setFilter(qv::RowFilter::equals(QStringLiteral("介绍人"), card));
}
