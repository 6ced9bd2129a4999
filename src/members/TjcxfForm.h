#pragma once
#include "widgets/dialog_base.h"

class AmountEdit;
class PickList;
class QLineEdit;
class QPushButton;
class QToolButton;

// 计次续费: one count item of the work table 临时计次充值 (the member window at registration and the
// count-card top-up both use it). Add mode appends a row; modify mode changes the current row.
class TjcxfForm : public QvDialog {
    Q_OBJECT
public:
    explicit TjcxfForm(QWidget* parent = nullptr);
    // Empty fields, the service list button shown.
    void openAdd();
    // The current row of ADODS_tmpjccz; the service cannot be changed. Nothing when the table is empty.
    void openModify();

    QLineEdit* serviceCodeEdit;
    QLineEdit* serviceNameEdit;
    QToolButton* findServiceButton;
    QLineEdit* usesEdit;
    AmountEdit* paidEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;
    PickList* serviceList;

    void findServiceClicked();
    void servicePicked();
    void saveClicked();
    bool isModifying() const { return m_modify; }

protected:
    void done(int r) override;

private:
    bool m_modify = false;
};

extern TjcxfForm* jcxfForm;
