#pragma once
#include "widgets/dialog_base.h"

class QComboBox;
class QPushButton;

// 设置输入法: the input method the Chinese text fields take at the next start.
class TsrfForm : public QvDialog {
    Q_OBJECT
public:
    explicit TsrfForm(QWidget* parent = nullptr);
    void open() override;  // shows the window
    QComboBox* inputMethodCombo;
    QPushButton* okButton;
    QPushButton* cancelButton;
    void okClicked();
};

extern TsrfForm* srfForm;

namespace qv {
// The input-method engines this machine offers (ibus or fcitx5 when installed); may be empty.
QStringList installedInputMethods();
}
