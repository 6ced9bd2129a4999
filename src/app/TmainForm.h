#pragma once
#include <QMainWindow>

class QLabel;
class QStackedWidget;
class QAction;
class ShapeButton;
class MainPage;

// The hub: toolbar, menus, the four working modes, the five shaped buttons and the nine pages.
class TmainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TmainForm(QWidget* parent = nullptr);
    void FormCreate();  // runs once at start-up, before login

    // Opening the main window's lists: every page's grids, today's events, the empty cashier front.
    void openMainLists();
    // The pages' lists one per idle turn of the event loop (once the login window is on screen).
    void startOpeningLists();
    // The lists not opened yet since start-up, now.
    void openPendingLists();
    // The same, except that a page reading its list in slices goes on in the background.
    void openListsLeftAtLogin();
    // Mode 1–4: checks the mode's right; a refusal changes nothing. Returns whether the mode changed.
    bool switchMode(int mode);
    int mode() const { return m_mode; }
    // Shows a page of the tabbed area (0–8).
    void showPage(int page);
    int currentPage() const;
    MainPage* page(int index) const;

    // After a successful login: title, status bar, the window itself, the day's reminders.
    void afterLogin();
    void setShopName(const QString& shop);
    void setOperatorPanel(const QString& name);

    // Exit: the question, the exit copy, then the login window closes and ends the run.
    void requestExit();

    QStackedWidget* pagesTab;
    ShapeButton* pageButtons[5];
    QLabel* statusLabels[3];
    QAction* modeActions[5];  // toolbar: 消费开单, 会员管理, 事件提醒, 统计报表, 系统设置

    void pageButtonClicked(int index);
    void ChangePasswordClick();
    void UserInfoClick();
    void ReloginClick();
    void StatisticsClick();
    void RightsClick();
    void ManualClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildToolbar();
    void applyModeButtons();

    void openNextPageLists();

    int m_mode = 1;
    bool m_exiting = false;
    int m_listsToOpen = 0;  // the last pages whose lists are still to be opened after start-up
    MainPage* m_pages[9] = {};
};

extern TmainForm* mainForm;
