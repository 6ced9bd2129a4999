#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 修改兑换商品: new units for the current row of the member's redemption list.
class TdhslForm : public QvDialog {
    Q_OBJECT
public:
    explicit TdhslForm(QWidget* parent = nullptr);
    // 修改商品 (or a double-click) on the cashier front's redemption tab; true when the row changed.
    bool correctCurrentRow();

    QLineEdit* unitsEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;
    void okClicked();
};

extern TdhslForm* dhslForm;

namespace qv::ui {
// 删除商品 on the redemption tab: asks, gives the row's points back and deletes it.
void cancelCurrentRedemption();
}
