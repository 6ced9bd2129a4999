#pragma once
#include "maintenance/path_dialog_ui.h"

class QLineEdit;
class QPushButton;

// 数据恢复: a chosen backup ("*.zmb") takes the place of the live database.
class TrestoreForm : public PathDialog {
    Q_OBJECT
public:
    explicit TrestoreForm(QWidget* parent = nullptr);
    QLineEdit* fileEdit;            // 恢复文件
    QPushButton* chooseFileButton;  // 选择文件
    QPushButton* restoreButton;     // 恢复
    QPushButton* cancelButton;      // 取消

    void chooseFileClicked();
    void restoreClicked();
};

extern TrestoreForm* restoreForm;

