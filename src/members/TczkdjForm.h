#pragma once
#include "widgets/dialog_base.h"

#include <optional>

class QLineEdit;
class QPushButton;

// 储值卡等级设置: adds a card level or modifies the one chosen in the level list.
class TczkdjForm : public QvDialog {
    Q_OBJECT
public:
    explicit TczkdjForm(QWidget* parent = nullptr);
    // Empty boxes, add mode.
    void openAdd();
    // Boxes filled from the level with this 编号 (rates shown "0.00"), modify mode.
    void openModify(int id);

    QLineEdit* codeEdit;
    QLineEdit* levelEdit;
    QLineEdit* serviceRateEdit;
    QLineEdit* productRateEdit;
    QLineEdit* lowPointsEdit;
    QLineEdit* highPointsEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void saveClicked();
    bool isModifying() const { return m_id.has_value(); }

private:
    std::optional<int> m_id;
};

extern TczkdjForm* czkdjForm;
