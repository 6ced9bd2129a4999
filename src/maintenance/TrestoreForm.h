#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 数据恢复: a chosen backup ("*.zmb") takes the place of the live database.
class TrestoreForm : public QvDialog {
    Q_OBJECT
public:
    explicit TrestoreForm(QWidget* parent = nullptr);
    // From the menu: the preset folder, then the window.
    int openWindow();

    QLineEdit* fileEdit;            // 恢复文件
    QPushButton* chooseFileButton;  // 选择文件
    QPushButton* restoreButton;     // 恢复
    QPushButton* cancelButton;      // 取消

    void chooseFileClicked();
    void restoreClicked();
};

extern TrestoreForm* restoreForm;

