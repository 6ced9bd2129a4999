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
    DataGrid* categoriesGrid;
    QPushButton* addCategoryButton;
    QPushButton* modifyCategoryButton;
    QPushButton* deleteCategoryButton;
    // 兑换商品设置
    DataGrid* redemptionGrid;
    QPushButton* addRedemptionButton;
    QPushButton* modifyRedemptionButton;
    QPushButton* deleteRedemptionButton;
    // 商品名称设置
    QComboBox* categoryCombo;
    QLineEdit* goodsNameEdit;
    DataGrid* goodsGrid;
    QPushButton* addGoodsButton;
    QPushButton* moveGoodsButton;
    QPushButton* modifyGoodsButton;
    QPushButton* deleteGoodsButton;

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
