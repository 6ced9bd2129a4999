#pragma once
#include "widgets/dialog_base.h"

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

// 硬盘备份路径选择: a tree of the file system's folders; 确定 puts the chosen one into a path box.
class TselctdirectoryForm : public QvDialog {
    Q_OBJECT
public:
    explicit TselctdirectoryForm(QWidget* parent = nullptr);
    // Shows the tree at the folder the box names (or the home folder); 确定 writes into the box.
    void openFor(QLineEdit* pathBox);
    // Selects a folder in the tree, as a click on it does.
    void selectFolder(const QString& folder);
    QString selectedFolder() const;

    QTreeView* folderTree;  // 选择路径
    QFileSystemModel* folders;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void okClicked();

private:
    QLineEdit* m_target = nullptr;
};

extern TselctdirectoryForm* selctdirectoryForm;
