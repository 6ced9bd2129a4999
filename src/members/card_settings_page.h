/*
 * Declares the settings page: openLists loads both grids, and the clicked methods serve the
 * buttons and the grids' double-clicks.
 */
#pragma once
#include "app/main_page.h"

// Forward declarations are enough, since the class only holds pointers to these widgets.
class DataGrid;
class QPushButton;

// Page 4, 会员卡设置: the card levels above, the discount modes below.
class CardSettingsPage : public MainPage {
    Q_OBJECT
public:
    explicit CardSettingsPage(QWidget* parent = nullptr);
    void openLists() override;

    DataGrid* levelsGrid;
    DataGrid* modesGrid;
    QPushButton* addLevelButton;
    QPushButton* modifyLevelButton;
    QPushButton* deleteLevelButton;
    QPushButton* addModeButton;
    QPushButton* modifyModeButton;
    QPushButton* deleteModeButton;

    void addLevelClicked();
    void modifyLevelClicked();
    void deleteLevelClicked();
    void addModeClicked();
    void modifyModeClicked();
    void deleteModeClicked();
};
