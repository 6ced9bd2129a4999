#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;

// 用户信息设置: the shop's name and address; closing the window saves.
class TuserinfoForm : public QvDialog {
    Q_OBJECT
public:
    explicit TuserinfoForm(QWidget* parent = nullptr);
    void openWindow();  // reads the one row into the boxes and shows the window
    QLineEdit* Edit[5];  // 用户名称, 联系地址, 联系电话, 邮政编码, Email

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormClose();
};

extern TuserinfoForm* userinfoForm;
