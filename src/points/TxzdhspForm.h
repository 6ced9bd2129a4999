#pragma once
#include "widgets/dialog_base.h"

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;

// 选择兑换商品: the member picks gifts from the catalogue and spends points on them.
class TxzdhspForm : public QvDialog {
    Q_OBJECT
public:
    explicit TxzdhspForm(QWidget* parent = nullptr);
    // 增加商品 on the cashier front: refused without a current member; otherwise shows the dialog.
    // Returns true when a redemption was saved.
    bool redeemForCurrentMember();

    DataGrid* catalogueGrid;
    QLineEdit* unitsEdit;
    QPushButton* addButton;
    DataGrid* selectedGrid;
    QLabel* totalLabel;
    QPushButton* removeButton;
    QPushButton* saveButton;
    QPushButton* cancelButton;

    void addClicked();
    void removeClicked();
    void saveClicked();

private:
    void reloadSelection();
    void closeLists();
    QString m_card;
    QString m_name;
    bool m_saved = false;
};

extern TxzdhspForm* xzdhspForm;
