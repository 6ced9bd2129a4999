#pragma once
#include "widgets/dialog_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class AmountEdit;

// 优惠方式设置: adds a discount mode or modifies the one chosen in the mode list.
class TyhfsForm : public QvDialog {
    Q_OBJECT
public:
    explicit TyhfsForm(QWidget* parent = nullptr);
    // Empty code and name, factor "1", both amounts 0, the first kind.
    void openAdd();
    // Filled from the mode with this code; code and name read-only.
    void openModify(const QString& code);

    QLineEdit* codeEdit;
    QLineEdit* nameEdit;
    QComboBox* kindCombo;
    QWidget* factorPanel;
    QLineEdit* factorEdit;
    QWidget* cashPanel;
    AmountEdit* consumedEdit;
    AmountEdit* cashEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void kindChanged();
    void saveClicked();
    bool isModifying() const { return m_modify; }

private:
    bool m_modify = false;
};

extern TyhfsForm* yhfsForm;
