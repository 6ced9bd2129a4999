#pragma once
// The goods group of the bill and return windows: the search row, the lines of the work table
// 临时消费商品, the search panel over the goods list (hidden until 查找) and 商品金额合计. Lines are
// priced by the one line arithmetic at the rates the window sets; the window reacts to a line
// added (the bill window opens its commission split) and follows the running total.
#include "members/levels.h"

#include <QGroupBox>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace qv::ui {
// The start of a bill, count bill or return: a current member (else the warning noMemberMessage)
// whose member password, when he has one, is confirmed (else "密码错误，请重新输入！"). A database
// error reading the member shows the error alone and stops the start.
bool currentMemberConfirmed(const QString& noMemberMessage);
} // namespace qv::ui

// The read-only group "会员信息" of the bill and return windows: the current member as the cashier
// front shows it, and the member's product rate as 会员折扣.
class BillMemberGroup : public QGroupBox {
    Q_OBJECT
public:
    // levelCaption: "会员级别：" in the bill window, "会员等级：" in the return window.
    BillMemberGroup(const QString& levelCaption, QWidget* parent);
    void showCurrentMember(double productRate);

    QLabel* cardLabel;
    QLabel* nameLabel;
    QLabel* levelLabel;
    QLabel* pointsLabel;
    QLabel* discountLabel;
    QLabel* balanceLabel;
};

class GoodsSearchPanel : public QGroupBox {
    Q_OBJECT
public:
    // linesTitle names the lines grid; quantityCaption is the panel's quantity box ("消费数量",
    // "消费数目") without its colon; withBrowse: the search row has 浏览 besides 查找 and 删除.
    GoodsSearchPanel(const QString& title, const QString& linesTitle, const QString& quantityCaption, bool withBrowse, QWidget* parent);

    // A window starting: empty search text, panel hidden, the total shown, lines reread; 查找, 浏览
    // and 删除 enabled only when lines may change.
    void reset(double total, bool editable);
    void setRates(const qv::Rates& rates) { m_rates = rates; }
    double total() const { return m_total; }
    // The running total, to the cent, shown as 商品金额合计 ("0.00元" when 0).
    void setTotal(double total);
    // The total as another window shows it (two decimals).
    void followTotal(double shownTotal);
    void reloadLines();
    void hidePanel();
    // Escape while the panel is shown is its 退出; returns whether it was taken.
    bool escapePressed();

    QLineEdit* goodsEdit;
    QToolButton* findButton;
    QToolButton* browseButton = nullptr;
    QToolButton* deleteButton;
    DataGrid* linesGrid;  // ADODS_tmpxfsp
    QWidget* searchPanel;
    DataGrid* searchGrid;  // ADODS_spxx1
    QLineEdit* quantityEdit;
    QPushButton* searchOkButton;
    QPushButton* searchExitButton;
    QLabel* totalLabel;

    void findClicked();
    // Enter in the search box (a typed or scanned code): the item whose code it is exactly is
    // added at once with quantity 1; any other text opens the panel on its first row.
    void codeEntered();
    void searchOkClicked();
    void searchExitClicked();
    void deleteClicked();

Q_SIGNALS:
    // A line was appended from the panel (the panel is hidden again).
    void lineAdded(const QString& code, const QString& name, double price, const QString& quantityText, int mark);
    // The running total changed by an added or deleted line.
    void totalChanged(double total);

private:
    // Appends a line of the item at the member's rate; false when it was refused or failed.
    bool addLine(const QString& code, const QString& name, double price, double minimumRate, const QString& quantityText);

    QStackedWidget* m_stack;
    QString m_quantityCaption;
    qv::Rates m_rates;
    double m_total = 0;
};
