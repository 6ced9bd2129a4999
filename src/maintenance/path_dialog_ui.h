#pragma once
// The backup and restore windows: a path box with its chooser button, above an action and 取消.
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

class PathDialog : public QvDialog {
    Q_OBJECT
public:
    PathDialog(const QString& title, QWidget* parent = nullptr);
    // From the menu: the box preset to the data folder followed by "backup", then the window.
    int openWindow();

protected:
    void buildPathRow(QLineEdit*& edit, QPushButton*& choose, QPushButton*& action, QPushButton*& cancel,
                      const QString& caption, const QString& chooseText, const QString& actionText);

private:
    QLineEdit* m_pathBox = nullptr;
};
