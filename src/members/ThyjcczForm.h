#pragma once
#include "widgets/dialog_base.h"

class DataGrid;
class QLineEdit;
class QPushButton;
class QTabWidget;

// 会员计次充值: the member's count items and new ones entered in the work table 临时计次充值.
class ThyjcczForm : public QvDialog {
    Q_OBJECT
public:
    explicit ThyjcczForm(QWidget* parent = nullptr);
    // Fills the labels, opens the member's items, empties the work table and shows the first tab.
    // The card's state is not checked. True when new items were saved.
    bool openFor(const QString& card);

    QTabWidget* pagesTab;
    QLineEdit* cardEdit;
    QLineEdit* nameEdit;
    QLineEdit* modeEdit;
    DataGrid* itemsGrid;
    QPushButton* newItemsButton;
    QPushButton* addButton;
    QPushButton* modifyButton;
    QPushButton* deleteButton;
    QPushButton* saveButton;
    DataGrid* newItemsGrid;

    void addClicked();
    void modifyClicked();
    void deleteClicked();
    void saveClicked();

protected:
    void done(int r) override;

private:
    QString m_card;
};

extern ThyjcczForm* hyjcczForm;
