#pragma once
#include "widgets/dialog_base.h"

class QPlainTextEdit;
class QPushButton;

// 数据清理: empties the history tables in one go; the basic records stay.
class TsjqlForm : public QvDialog {
    Q_OBJECT
public:
    explicit TsjqlForm(QWidget* parent = nullptr);
    QPlainTextEdit* noteEdit;
    QPushButton* startButton;  // 开始清理
    void startClicked();
};

extern TsjqlForm* sjqlForm;
