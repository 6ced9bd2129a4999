#pragma once
// Page 7 of the main window (TabSheet8): the ordinary points settings and the special points goods.
#include "app/main_page.h"

class AmountEdit;
class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class PointsPage : public MainPage {
    Q_OBJECT
public:
    explicit PointsPage(QWidget* parent = nullptr);
    void openLists() override;

    // 普通商品积分
    QCheckBox* goodsPointsCheck;
    AmountEdit* amountPerPointEdit;
    AmountEdit* goodsThresholdEdit;
    QComboBox* storedValueRuleCombo;
    QCheckBox* referralCheck;
    QLineEdit* referralPointsEdit;
    QPushButton* saveButton;
    // 特殊积分商品
    QTabWidget* itemsTab;
    DataGrid* itemsGrid;
    QLineEdit* searchEdit;
    QPushButton* searchButton;
    QTreeWidget* itemsTree;
    DataGrid* chosenGrid;
    QLineEdit* itemPointsEdit;
    QPushButton* addButton;
    QPushButton* deleteButton;

    // Loads the controls from the 积分设置 row.
    void loadSettings();
    // Builds the goods tree: 全部商品, its categories and their items; the root expanded.
    void buildTree();

    void SaveClick();
    void SearchClick();
    void AddClick();
    void DeleteClick();
    void itemChosen();
    void nodeClicked(QTreeWidgetItem* node);
    void nodeDoubleClicked(QTreeWidgetItem* node);

    const QString& chosenCode() const { return m_code; }
    const QString& chosenName() const { return m_name; }

private:
    bool m_created = false;
    QString m_code;
    QString m_name;
};
