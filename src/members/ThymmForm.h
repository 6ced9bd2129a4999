#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

namespace qv { enum class PasswordMode; }

// 会员密码: checks a member's password; in the loss modes it also sets the card's state.
// The caller sets the caption and the mode and reads back whether the window ended with success.
class ThymmForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThymmForm(QWidget* parent = nullptr);

    // Verify mode ("验证密码"): true when the member's password was entered correctly.
    bool verify(const QString& card, const QString& name);
    // Any mode with the caller's caption; true on success.
    bool run(qv::PasswordMode mode, const QString& caption, const QString& card, const QString& name);
    bool passed() const { return m_passed; }

    QLineEdit* cardEdit;
    QLineEdit* nameEdit;
    QLineEdit* passwordEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void confirmClicked();

private:
    qv::PasswordMode m_mode;
    bool m_passed = false;
};

extern ThymmForm* hymmForm;
