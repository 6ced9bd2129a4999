#pragma once
#include "checkout/payment.h"
#include "members/levels.h"
#include "widgets/dialog_base.h"

#include <optional>

class AmountEdit;
class BillMemberGroup;
class GoodsSearchPanel;
class DataGrid;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QToolButton;
class QWidget;

// 会员消费: the bill window. A new bill for the current member (增加消费), a stored bill whose note
// may change (double-click in the bill list), or a hang bill taken back to be paid (取单).
class TzjhyxfForm : public QvDialog {
    Q_OBJECT
public:
    enum class Mode { New, Stored, HangTaken };

    explicit TzjhyxfForm(QWidget* parent = nullptr);

    // 增加消费: needs a current member and, when the member has one, the member password; then the
    // bill is started and the window shown modally.
    void startNewBill();
    // A bill of the cashier front's bill list.
    void openStoredBill(const QString& billNo);
    // 取单: a hang bill of the current member.
    void openHangBill(const QString& hangNo);

    Mode mode() const { return m_mode; }
    const QString& billNo() const { return m_billNo; }
    const qv::Rates& rates() const { return m_rates; }
    double runningTotal() const;
    // The goods browser keeps the bill in step with its total: the bill amount and 商品金额合计
    // follow the total as the browser shows it.
    void followBrowserTotal(double shownTotal);
    // Reopens the lines grid after another window changed the work table.
    void reloadLines();

    // 会员信息
    BillMemberGroup* member;
    QLabel* cardLabel;
    QLabel* nameLabel;
    QLabel* levelLabel;
    QLabel* pointsLabel;
    QLabel* discountLabel;
    QLabel* balanceLabel;
    // 添加详细消费项目: the shared goods group, and its controls by role.
    GoodsSearchPanel* lines;
    QLineEdit* goodsEdit;
    QToolButton* findButton;
    QToolButton* browseButton;
    QToolButton* deleteButton;
    DataGrid* linesGrid;  // ADODS_tmpxfsp
    QLabel* totalLabel;   // 商品金额合计
    // The search panel, hidden until 查找.
    QWidget* searchPanel;
    DataGrid* searchGrid;  // ADODS_spxx1
    QLineEdit* quantityEdit;
    QPushButton* searchOkButton;
    QPushButton* searchExitButton;
    // 消费结帐
    AmountEdit* amountEdit;
    AmountEdit* pointsBaseEdit;
    QLineEdit* noteEdit;
    QRadioButton* cardRadio;
    QRadioButton* cashRadio;
    QRadioButton* creditRadio;
    QRadioButton* jointRadio;
    QRadioButton* hangRadio;
    QPushButton* okButton;     // 收费确定
    QPushButton* closeButton;  // 关闭返回

    void findClicked();
    void searchOkClicked();
    void searchExitClicked();
    void deleteClicked();
    void browseClicked();
    void okClicked();

    // Closing without settling (关闭返回, Esc, the close box) asks first when a new bill has lines.
    void reject() override;

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The member block and the payment group as every mode starts them.
    void prepare(double productRate, const QString& note, double amount, bool amountEditable);
    qv::bill::PayButton checkedButton() const;
    // Runs the dialog of the chosen payment button; nothing when it was not confirmed.
    std::optional<qv::bill::PaymentChoice> collectPayment(double amount, double balance);
    void settleNew();
    void settleHangBill();
    void saveNote();

    Mode m_mode = Mode::New;
    QString m_billNo;
    QString m_billName;  // the member's name; a hung bill takes the typed one
    QString m_modeName;  // 优惠方式
    qv::Rates m_rates;
    std::optional<double> m_tendered;  // cash handed over for the bill being settled
};

extern TzjhyxfForm* zjhyxfForm;
