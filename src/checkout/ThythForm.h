#pragma once
#include "widgets/dialog_base.h"

class AmountEdit;
class BillMemberGroup;
class GoodsSearchPanel;
class QLineEdit;
class QPushButton;

// 会员退货: goods coming back from the current member, entered with the bill window's search panel
// and booked as a bill of negative lines that credits the card.
class ThythForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThythForm(QWidget* parent = nullptr);

    // 会员退货: needs a current member and, when the member has one, the member password; then the
    // return is started and the window shown modally.
    void startReturn();

    const QString& billNo() const { return m_billNo; }

    BillMemberGroup* member;
    GoodsSearchPanel* lines;  // 添加详细退货项目
    // 退货金额
    AmountEdit* amountEdit;  // 此次退货金额共计
    AmountEdit* pointsBaseEdit;
    QLineEdit* noteEdit;
    QPushButton* okButton;
    QPushButton* exitButton;

    void okClicked();
    // 退出, Esc or the close box: asks first when the return has lines.
    void reject() override;

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_billNo;
};

extern ThythForm* hythForm;
