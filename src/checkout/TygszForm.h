#pragma once
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

// 员工设置: one employee, added or changed (the name is fixed once the employee exists).
class TygszForm : public QvDialog {
    Q_OBJECT
public:
    explicit TygszForm(QWidget* parent = nullptr);
    void prepareAdd();
    // From the current row of the employee list.
    void prepareModify();
    bool adding() const { return m_adding; }

    QLineEdit* Edit1;  // 员工姓名
    QLineEdit* Edit2;  // 所任职务
    QLineEdit* Edit3;  // 联系电话
    QLineEdit* Edit4;  // 联系地址
    QLineEdit* Edit5;  // 备注
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消
    void BitBtn1Click();

private:
    bool m_adding = true;
    int m_id = 0;
};

extern TygszForm* ygszForm;
