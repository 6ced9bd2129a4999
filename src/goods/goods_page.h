#pragma once
// Page 5 of the main window (TabSheet6): goods categories, the redemption goods catalogue and the
// goods and service items with their filters.
#include "app/main_page.h"

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;

class GoodsPage : public MainPage {
    Q_OBJECT
public:
    explicit GoodsPage(QWidget* parent = nullptr);
    void openLists() override;

    // 商品类别设置
    DataGrid* DBGridCategories;
    QPushButton* BtnAddCategory;     // 添加类别
    QPushButton* BtnModifyCategory;  // 修改类别
    QPushButton* BtnDeleteCategory;  // 删除类别
    // 兑换商品设置
    DataGrid* DBGridRedemption;
    QPushButton* BtnAddRedemption;     // 添加商品
    QPushButton* BtnModifyRedemption;  // 修改商品
    QPushButton* BtnDeleteRedemption;  // 删除商品
    // 商品名称设置
    QComboBox* ComboBoxCategory;  // 按类别过滤：
    QLineEdit* EditGoodsName;     // 商品名称：
    DataGrid* DBGridGoods;
    QPushButton* BtnAddGoods;     // 添加商品
    QPushButton* BtnMoveGoods;    // 商品进退货
    QPushButton* BtnModifyGoods;  // 修改商品
    QPushButton* BtnDeleteGoods;  // 删除商品

    void AddCategoryClick();
    void ModifyCategoryClick();
    void DeleteCategoryClick();
    void AddRedemptionClick();
    void ModifyRedemptionClick();
    void DeleteRedemptionClick();
    void AddGoodsClick();
    void MoveGoodsClick();
    void ModifyGoodsClick();
    void DeleteGoodsClick();
    // Re-filters the goods list by the chosen category and the typed name.
    void FilterGoods();
    // "所有类别" followed by every category name; keeps the choice when it still exists.
    void fillCategoryFilter();

private:
    bool m_created = false;
};
