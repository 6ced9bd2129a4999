#pragma once
// Page 6 of the main window (mode 系统设置, shaped button 其它设置): the reminder settings, and
// below them the blocks other parts of the program add (data clearing).
#include "app/main_page.h"

class AmountEdit;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class OtherSettingsPage : public MainPage {
    Q_OBJECT
public:
    explicit OtherSettingsPage(QWidget* parent = nullptr);
    // At the main window's creation: the reminder settings from 提醒项目.
    void openLists() override;
    // Adds a block under the reminder settings; the page takes ownership.
    void addBlock(QWidget* block);

    // Loads the boxes from 提醒项目.
    void loadReminderSettings();
    // 确定: saves the reminder settings.
    void saveClicked();

    QGroupBox* reminderGroup;    // 提醒设置
    QCheckBox* birthdayCheck;    // 启用生日提前提醒
    QLineEdit* daysEdit;         // 生日提前 … 天提醒
    QCheckBox* balanceCheck;     // 会员卡余额不足提醒
    AmountEdit* amountEdit;      // 可用余额少于 … 元提醒
    QCheckBox* dailyCheck;       // 系统运行时显示每日提醒窗口
    QPushButton* okButton;       // 确定

private:
    QVBoxLayout* m_blocks;
    bool m_loaded = false;
};
