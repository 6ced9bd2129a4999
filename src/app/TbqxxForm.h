#pragma once
#include "widgets/dialog_base.h"

class QPushButton;

// 版权信息: the product name and version.
class TbqxxForm : public QvDialog {
    Q_OBJECT
public:
    explicit TbqxxForm(QWidget* parent = nullptr);
    QPushButton* okButton;
};
extern TbqxxForm* bqxxForm;
