#pragma once
#include "widgets/dialog_base.h"

class QPlainTextEdit;
class QPushButton;

// 软件简介: a read-only introduction of the product with a 关闭 button.
class TxtjsForm : public QvDialog {
    Q_OBJECT
public:
    explicit TxtjsForm(QWidget* parent = nullptr);
    QPlainTextEdit* introEdit;
    QPushButton* closeButton;
};
extern TxtjsForm* xtjsForm;

