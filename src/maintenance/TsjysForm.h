#pragma once
#include "widgets/dialog_base.h"

class QPlainTextEdit;
class QPushButton;

// 数据压缩: rewrites the database file without its free space.
class TsjysForm : public QvDialog {
    Q_OBJECT
public:
    explicit TsjysForm(QWidget* parent = nullptr);
    QPlainTextEdit* noteEdit;
    QPushButton* startButton;  // 开始压缩
    void startClicked();
};

extern TsjysForm* sjysForm;
