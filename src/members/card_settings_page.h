#pragma once
#include "app/main_page.h"

class DataGrid;
class QPushButton;

// Page 4, 会员卡设置: the card levels above, the discount modes below.
class CardSettingsPage : public MainPage {
    Q_OBJECT
public:
    explicit CardSettingsPage(QWidget* parent = nullptr);
    void openLists() override;

    DataGrid* DBGridLevels;  // 会员等级设置
    DataGrid* DBGridModes;   // 优惠方式设置
    QPushButton* LevelAdd;
    QPushButton* LevelModify;
    QPushButton* LevelDelete;
    QPushButton* ModeAdd;
    QPushButton* ModeModify;
    QPushButton* ModeDelete;

    void LevelAddClick();
    void LevelModifyClick();
    void LevelDeleteClick();
    void ModeAddClick();
    void ModeModifyClick();
    void ModeDeleteClick();
};
