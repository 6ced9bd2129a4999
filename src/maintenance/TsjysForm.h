#pragma once
#include "maintenance/note_dialog_ui.h"

// 数据压缩: rewrites the database file without its free space.
class TsjysForm : public NoteDialog {
    Q_OBJECT
public:
    explicit TsjysForm(QWidget* parent = nullptr);
    void startClicked();  // 开始压缩
};

extern TsjysForm* sjysForm;
