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
    QCheckBox* CheckBox1;    // 启用消费商品积分
    AmountEdit* CurrencyEdit1;  // 每消费 … 元积一分
    AmountEdit* CurrencyEdit2;  // 会员消费商品累计 … 元开始积分
    QComboBox* ComboBox1;    // 储值卡积分规则：
    QCheckBox* CheckBox2;    // 每推荐一名会员一次性奖励
    QLineEdit* Edit1;        // 推荐分数
    QPushButton* BitBtnSave;  // 保存
    // 特殊积分商品
    QTabWidget* PageControl2;  // 商品项目（清单） / 商品项目（列表）
    DataGrid* DBGridItems;
    QLineEdit* EditSearch;     // 商品名称或编号：
    QPushButton* BtnSearch;    // 查找
    QTreeWidget* TreeView1;
    DataGrid* DBGridChosen;    // 已选商品
    QLineEdit* EditPoints;     // 消费一件积 … 分
    QPushButton* BtnAdd;       // 增加
    QPushButton* BtnDelete;    // 删除

    // Loads the controls from the 积分设置 row.
    void loadSettings();
    // Builds the goods tree: 全部商品, its categories and their items; the root expanded.
    void buildTree();

    void SaveClick();
    void SearchClick();
    void AddClick();
    void DeleteClick();
    void ItemsGridClick();
    void TreeClick(QTreeWidgetItem* node);
    void TreeDoubleClick(QTreeWidgetItem* node);

    const QString& chosenCode() const { return m_code; }
    const QString& chosenName() const { return m_name; }

private:
    bool m_created = false;
    QString m_code;
    QString m_name;
};
