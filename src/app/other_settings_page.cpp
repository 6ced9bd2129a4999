/*
 * Builds the reminder settings group and carries its values between the boxes and the main
 * database. openLists fills the boxes through loadReminderSettings, and the button runs
 * saveClicked, which hands the boxes to qv::saveReminderSettings and shows its refusal or a
 * success message. Blocks from other code go into a layout of their own below the group.
 */
#include "app/other_settings_page.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "reminders/reminder_settings.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OtherSettingsPage::OtherSettingsPage(QWidget* parent) : MainPage(QStringLiteral("其它设置"), parent)
{
    setObjectName(QStringLiteral("otherSettingsPage"));
    auto* col = new QVBoxLayout(this);

    reminderGroup = new QGroupBox(QStringLiteral("提醒设置："), this);
    auto* g = new QGridLayout(reminderGroup);
    birthdayCheck = new QCheckBox(QStringLiteral("启用生日提前提醒"), reminderGroup);
    daysEdit = new QLineEdit(reminderGroup);
    daysEdit->setFixedWidth(60);
    daysEdit->setAlignment(Qt::AlignRight);
    daysEdit->setAccessibleName(QStringLiteral("生日提前…天提醒"));
    qv::ui::installKeyFilter(daysEdit, qv::ui::KeyFilter::Whole);
    balanceCheck = new QCheckBox(QStringLiteral("会员卡余额不足提醒"), reminderGroup);
    amountEdit = new AmountEdit(reminderGroup);
    amountEdit->setFixedWidth(90);
    amountEdit->setAccessibleName(QStringLiteral("可用余额少于…元提醒"));
    dailyCheck = new QCheckBox(QStringLiteral("系统运行时显示每日提醒窗口"), reminderGroup);
    okButton = new QPushButton(QStringLiteral("确定"), reminderGroup);
    okButton->setMinimumWidth(80);

    auto* daysRow = new QHBoxLayout;
    auto* before = new QLabel(QStringLiteral("生日提前"), reminderGroup);
    before->setBuddy(daysEdit);
    daysRow->addWidget(before);
    daysRow->addWidget(daysEdit);
    daysRow->addWidget(new QLabel(QStringLiteral("天提醒"), reminderGroup));
    daysRow->addWidget(new QLabel(QStringLiteral("（如果要在生日当天提醒就输入提前0天提醒）"), reminderGroup));
    daysRow->addStretch();
    auto* amountRow = new QHBoxLayout;
    auto* less = new QLabel(QStringLiteral("可用余额少于"), reminderGroup);
    less->setBuddy(amountEdit);
    amountRow->addWidget(less);
    amountRow->addWidget(amountEdit);
    amountRow->addWidget(new QLabel(QStringLiteral("元提醒"), reminderGroup));
    amountRow->addStretch();

    g->addWidget(birthdayCheck, 0, 0);
    g->addLayout(daysRow, 0, 1);
    g->addWidget(balanceCheck, 1, 0);
    g->addLayout(amountRow, 1, 1);
    g->addWidget(dailyCheck, 2, 0, 1, 2);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(okButton);
    g->addLayout(buttonRow, 3, 0, 1, 2);
    // Spare width goes to the column with the input rows, so the check boxes keep their natural
    // width.
    g->setColumnStretch(1, 1);
    col->addWidget(reminderGroup);

    // A separate layout ahead of the stretch keeps added blocks directly under the group, in the
    // order they were added, with the empty space below them.
    m_blocks = new QVBoxLayout;
    col->addLayout(m_blocks);
    col->addStretch(1);

    connect(okButton, &QPushButton::clicked, this, &OtherSettingsPage::saveClicked);
}

void OtherSettingsPage::addBlock(QWidget* block)
{
    block->setParent(this);
    m_blocks->addWidget(block);
}

void OtherSettingsPage::openLists()
{
    // Only the first call reads the settings, so a later one does not overwrite what is being
    // typed. The flag is set before the reading, so a failed reading counts too;
    // loadReminderSettings can be called directly to read again.
    if (m_loaded) return;
    m_loaded = true;
    loadReminderSettings();
}

void OtherSettingsPage::loadReminderSettings()
{
    // Everything is read into s before a box is touched, so a database error leaves the boxes as
    // they were.
    qv::ReminderSettings s;
    try {
        s = qv::loadReminderSettings(mainDb());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    birthdayCheck->setChecked(s.birthday);
    daysEdit->setText(QString::number(s.birthdayDays));
    balanceCheck->setChecked(s.balance);
    amountEdit->setAmount(s.balanceAmount);
    dailyCheck->setChecked(s.daily);
}

void OtherSettingsPage::saveClicked()
{
    // An empty days box counts as 0, a reminder on the birthday itself, and the 0 is put in the
    // box so that the operator sees what is saved.
    if (qv::trimmed(daysEdit->text()).isEmpty()) daysEdit->setText(QStringLiteral("0"));
    qv::Check r;
    try {
        // The values go by position, with the daily window first although its box stands last in
        // the group. Days and amount are passed as text, so a bad entry can come back as a
        // refusal.
        r = qv::saveReminderSettings(mainDb(), {dailyCheck->isChecked(), birthdayCheck->isChecked(), daysEdit->text(),
                                                balanceCheck->isChecked(), amountEdit->text()});
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // A Check with a value means refused; the map leads from the refusal's field key to the box it
    // concerns.
    if (r) {
        qv::ui::showRefusal(*r, {{qv::reminderField::days, daysEdit}, {qv::reminderField::amount, amountEdit}});
        return;
    }
    qv::ui::showSuccess(QStringLiteral("信息保存成功！"));
}
