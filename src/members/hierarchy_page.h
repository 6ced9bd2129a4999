#pragma once
#include "app/main_page.h"

class DataGrid;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTreeView;
namespace qv {
class HierarchyModel;
}

// Page 2, 会员多级显示: members under their introducers, the chosen member and the members he introduced.
class HierarchyPage : public MainPage {
    Q_OBJECT
public:
    explicit HierarchyPage(QWidget* parent = nullptr);
    void openLists() override;
    // Builds the tree (each press of 会员多级显示).
    void activate() override;

    QLineEdit* cardEdit;
    QTreeView* membersTree;  // over membersModel: nodes are made as they are expanded
    qv::HierarchyModel* membersModel;
    QLabel* cardLabel;
    QLabel* nameLabel;
    QLabel* joinedLabel;
    QLabel* levelLabel;
    QLabel* pointsLabel;
    QLabel* spentLabel;
    QLabel* gridTitleLabel;
    DataGrid* introducedGrid;

    void buildTree();
    void cardEntered();
    void memberPressed(const QModelIndex& index);

private:
    void showAllMembers();
    QString m_builtStamp;  // the file's change stamp when the tree was last read
    bool m_openedBelowRoot = false;  // a node under the root expanded since then
};
