#pragma once
#include "maintenance/note_dialog_ui.h"

// 数据清理: empties the history tables in one go; the basic records stay.
class TsjqlForm : public NoteDialog {
    Q_OBJECT
public:
    explicit TsjqlForm(QWidget* parent = nullptr);
    void startClicked();  // 开始清理
};

extern TsjqlForm* sjqlForm;
