#pragma once
#include "checkout/payment.h"
#include "widgets/dialog_base.h"

#include <optional>

class QLineEdit;
class QPushButton;

// 挂帐单: hangs a bill to be paid later and takes down who it belongs to (for a walk-in customer
// the name, telephone and address are taken here). The 挂帐单 row is written by settlement, in the
// bill's own transaction.
class TgzdForm : public QvDialog {
    Q_OBJECT
public:
    explicit TgzdForm(QWidget* parent = nullptr);
    // Prepares the window with the member's texts and the bill note and shows it; the entry when
    // 确定挂单 confirmed it.
    std::optional<qv::bill::HangEntry> hang(const qv::bill::HangEntry& member);

    QLineEdit* cardEdit;  // read-only
    QLineEdit* nameEdit;
    QLineEdit* phoneEdit;
    QLineEdit* addressEdit;
    QLineEdit* noteEdit;
    QPushButton* okButton;      // 确定挂单
    QPushButton* cancelButton;  // 取消退出

    void okClicked();

private:
    qv::bill::HangEntry m_entry;
};

extern TgzdForm* gzdForm;
