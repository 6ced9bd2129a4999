#pragma once
#include "reminders/due_dates.h"
#include "widgets/dialog_base.h"

class DataGrid;
class DateEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// 到期提醒设置: one due-date reminder of a member, with the editor of the event names. Its caller
// prepares it (prepareAdd / prepareModify) and shows it; saving refreshes the caller's list.
class TdqtxszForm : public QvDialog {
    Q_OBJECT
public:
    explicit TdqtxszForm(QWidget* parent = nullptr);

    // Event names filled, none selected, date today, memo empty, editor hidden.
    void prepareAdd(const QString& card, qv::DueDateCaller caller);
    // The same, loaded with the reminder of that 编号.
    void prepareModify(int id, const QString& card, const QString& eventName, const QDate& due, const QString& remark,
                       qv::DueDateCaller caller);

    // The state its caller sets.
    bool AddFlag = true;
    int RowNo = 0;
    QString CardNo;
    qv::DueDateCaller Caller = qv::DueDateCaller::MemberWindow;

    QComboBox* eventCombo;
    QToolButton* setContentButton;
    DateEdit* dueEdit;
    QPlainTextEdit* noteEdit;
    QPushButton* saveButton;
    QPushButton* cancelButton;

    // The event-name editor.
    QGroupBox* eventsPanel;
    DataGrid* eventsGrid;
    QLineEdit* eventNameEdit;
    QPushButton* appendButton;
    QPushButton* editButton;
    QPushButton* deleteButton;
    QPushButton* chooseButton;
    QPushButton* closeButton;

    void setContentClicked();
    void saveClicked();
    void appendClicked();
    void editClicked();
    void deleteClicked();
    void chooseClicked();
    void closeClicked();

protected:
    void done(int r) override;

private:
    void fillEventNames();
    void showEditor(bool on);
    // Stores the row being typed (a new row or the edited one), as leaving the row does.
    void postPending();
    void discardPending();

    enum class Pending { None, Adding, Editing };
    Pending m_pending = Pending::None;
    int m_editRow = -1;
};

extern TdqtxszForm* dqtxszForm;
