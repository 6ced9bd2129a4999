/*
 * Declares the category dialog, whose single instance serves both adding and changing; the prepare
 * call made before showing picks which.
 */
#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 商品类别设置: one goods category, added or changed.
class TsplbForm : public QvDialog {
    Q_OBJECT
public:
    explicit TsplbForm(QWidget* parent = nullptr);
    void prepareAdd();
    void prepareModify(int id, const QString& code, const QString& name);
    bool adding() const { return m_adding; }

    QLineEdit* codeEdit;
    QLineEdit* nameEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;
    void okClicked();

Q_SIGNALS:
    void saved();

private:
    bool m_adding = true;
    // 编号 of the category to update; 0 while adding, where it is not used.
    int m_id = 0;
};

extern TsplbForm* splbForm;
