#pragma once
#include "maintenance/path_dialog_ui.h"

class QLineEdit;
class QPushButton;

// 数据备份: a copy of the database as "member.zmb" in a chosen folder.
class TbackupForm : public PathDialog {
    Q_OBJECT
public:
    explicit TbackupForm(QWidget* parent = nullptr);
    QLineEdit* folderEdit;             // 备份路径
    QPushButton* chooseFolderButton;   // 选择路径
    QPushButton* backupButton;         // 备份
    QPushButton* cancelButton;         // 取消

    void chooseFolderClicked();
    void backupClicked();
};

extern TbackupForm* backupForm;
