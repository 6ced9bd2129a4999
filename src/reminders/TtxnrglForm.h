#pragma once
// 提醒内容过滤: the event page's list for a period, narrowed by status and kind.
#include "widgets/dialog_base.h"

class DateEdit;
class QComboBox;
class QPushButton;

class TtxnrglForm : public QvDialog {
    Q_OBJECT
public:
    explicit TtxnrglForm(QWidget* parent = nullptr);
    // Both dates today, both lists on 全部.
    void prepare();
    // 确定: rebuilds 临时事件提醒 for the period and closes the window (accepted).
    void okClicked();

    DateEdit* fromEdit;       // 起始日期：
    DateEdit* toEdit;         // 截止日期：
    QComboBox* statusCombo;   // 提醒状态：全部, 未联系, 已联系
    QComboBox* kindCombo;     // 提醒方式：全部, 一次性, 每周, 每月, 每年, 生日提醒
    QPushButton* okButton;    // 确定
    QPushButton* cancelButton;  // 取消
};

extern TtxnrglForm* txnrglForm;
