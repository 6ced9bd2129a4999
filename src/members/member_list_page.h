#pragma once
#include "app/main_page.h"

class DataGrid;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

// Page 1, 会员管理: every member, the search by card number or name and the member commands.
class MemberListPage : public MainPage {
    Q_OBJECT
public:
    explicit MemberListPage(QWidget* parent = nullptr);
    void openLists() override;

    QLineEdit* Edit1;      // 输入会员卡号或姓名：
    QPushButton* BitBtn18;  // 查询
    DataGrid* DBGrid1;     // the member list (ADODS_hyxx)
    QPushButton* BitBtn19;  // 添加会员
    QPushButton* BitBtn20;  // 修改信息
    QPushButton* BitBtn21;  // 删除会员
    QPushButton* BitBtn22;  // 会员续费 (recharge of stored value)
    QPushButton* BitBtn36;  // 计次卡续费 (count-card top-up)
    QPushButton* BitBtn23;  // 其它操作: pops PopupMenu1 up at the mouse
    // The card services, also the grid's context menu.
    QMenu* PopupMenu1;
    QAction* N15;  // 会员卡挂失
    QAction* N16;  // 取消挂失
    QAction* N17;  // 会员换卡
    QAction* N18;  // 会员卡转帐
    QAction* N19;  // 查看会员卡信息

    void BitBtn18Click();
    void BitBtn19Click();
    void BitBtn20Click();
    void BitBtn21Click();
    void BitBtn23Click();
    // The highlighted member's card number; empty when the list is closed or empty.
    QString currentCard() const;
};
