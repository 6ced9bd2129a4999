#pragma once
#include "app/main_page.h"

class DataGrid;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class SliceRunner;

// Page 1, 会员管理: every member, the search by card number or name and the member commands.
class MemberListPage : public MainPage {
    Q_OBJECT
public:
    explicit MemberListPage(QWidget* parent = nullptr);
    void openLists() override;
    // The same, with the searched columns read on a later idle turn.
    void openListsSoon() override;
    void finishLists() override;

    QLineEdit* searchEdit;
    QPushButton* searchButton;
    DataGrid* membersGrid;
    SliceRunner* prefetch;  // the searched columns read after the list is opened
    QPushButton* addMemberButton;
    QPushButton* modifyMemberButton;
    QPushButton* deleteMemberButton;
    QPushButton* rechargeButton;
    QPushButton* countRechargeButton;
    QPushButton* otherActionsButton;
    QPushButton* importButton;
    QPushButton* exportButton;
    // The card services, also the grid's context menu.
    QMenu* PopupMenu1;
    QAction* N15;
    QAction* N16;
    QAction* N17;
    QAction* N18;
    QAction* N19;

    void searchClicked();
    void BitBtn19Click();
    void BitBtn20Click();
    void BitBtn21Click();
    void otherActionsClicked();
    void importClicked();
    // Exports the members the list shows (after its search).
    void exportClicked();
    // The highlighted member's card number; empty when the list is closed or empty.
    QString currentCard() const;

private:
    QString m_searched;  // the text of the search the list shows, empty for all
};
