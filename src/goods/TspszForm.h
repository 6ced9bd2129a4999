/*
 * Declares the dialog for one goods item. The owner calls a prepare method and then shows it; the
 * slots for saving, the note and the commission mode work on the boxes and on m_adding and m_id.
 */
#pragma once
#include "widgets/dialog_base.h"

class AmountEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// 商品信息设置: one goods or service item, added or changed.
class TspszForm : public QvDialog {
    Q_OBJECT
public:
    explicit TspszForm(QWidget* parent = nullptr);
    void prepareAdd();
    // From the current row of the goods list.
    void prepareModify();
    bool adding() const { return m_adding; }

    QComboBox* categoryCombo;
    QLineEdit* codeEdit;
    QLineEdit* nameEdit;
    AmountEdit* salePriceEdit;
    AmountEdit* buyPriceEdit;
    QLineEdit* unitEdit;
    QLineEdit* quantityEdit;
    QLineEdit* minRateEdit;
    QComboBox* commissionModeCombo;
    QLabel* commissionLabel;
    QLineEdit* commissionEdit;
    QLabel* commissionUnitLabel;
    QLabel* minRateNoteLabel;
    QPushButton* saveButton;
    QPushButton* cancelButton;
    QPushButton* noteButton;

    void saveClicked();
    void noteClicked();
    void commissionModeChanged();

private:
    void fillCategories(const QString& select);
    // Shows or hides the explanation of the lowest discount and renames noteButton to match.
    void setNoteShown(bool shown);

    bool m_adding = true;
    // 编号 of the item to update; 0 while adding.
    int m_id = 0;
};

extern TspszForm* spszForm;
