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

    QLineEdit* Edit1;       // 会员卡号：
    QTreeWidget* TreeView1;  // 会员分级列表
    QLabel* CardLabel;      // 当前会员信息
    QLabel* NameLabel;
    QLabel* JoinedLabel;
    QLabel* LevelLabel;
    QLabel* PointsLabel;
    QLabel* SpentLabel;
    QLabel* GridTitle;      // "所有会员" or name + "的下级会员"
    DataGrid* DBGrid1;      // ADODS_hydjxx

    void buildTree();
    void Edit1KeyPress();
    void TreeView1MouseDown(QTreeWidgetItem* item);

private:
    void showAllMembers();
};
