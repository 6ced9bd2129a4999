#pragma once
#include "app/main_page.h"

class DataGrid;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Page 2, 会员多级显示: members under their introducers, the chosen member and the members he introduced.
class HierarchyPage : public MainPage {
    Q_OBJECT
public:
    explicit HierarchyPage(QWidget* parent = nullptr);
    void openLists() override;
    // Builds the tree (each press of 会员多级显示).
    void activate() override;

    QLineEdit* cardEdit;
    QTreeWidget* membersTree;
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
    void memberPressed(QTreeWidgetItem* item);

private:
    void showAllMembers();
};
