/*
 * Edits one due-date reminder of a member card and, in a side panel, the table of event names that
 * a reminder picks from. A caller runs prepareAdd or prepareModify first; they set AddFlag, RowNo,
 * CardNo and Caller, which saveClicked reads later to build the entry and to choose the list to
 * reload. The panel works on the shared data set ADODS_sjmc, which showEditor opens and closes
 * together with the panel. A name being typed stays in eventNameEdit, described by m_pending and
 * m_editRow, until postPending writes it or discardPending drops it.
 */
#include "reminders/TdqtxszForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "widgets/refusal_ui.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TdqtxszForm* dqtxszForm = nullptr;

TdqtxszForm::TdqtxszForm(QWidget* parent) : QvDialog(QStringLiteral("到期提醒设置"), parent)
{
    setObjectName(QStringLiteral("dqtxszForm"));
    eventCombo = new QComboBox(this);
    eventCombo->setEditable(false);
    eventCombo->setMinimumWidth(200);
    setContentButton = new QToolButton(this);
    setContentButton->setText(QStringLiteral("…"));
    setContentButton->setToolTip(QStringLiteral("设置提醒内容"));
    setContentButton->setAccessibleName(QStringLiteral("设置提醒内容"));
    dueEdit = new DateEdit(this);
    noteEdit = new QPlainTextEdit(this);
    noteEdit->setFixedHeight(90);
    qv::ui::registerInputMethodField(noteEdit);
    auto* buttons = okCancelRow(saveButton, cancelButton, QStringLiteral("保存"));

    auto* main = new QWidget(this);
    auto* g = new QGridLayout(main);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(qv::ui::captionFor(eventCombo, QStringLiteral("事件名称："), main), 0, 0);
    g->addWidget(eventCombo, 0, 1);
    g->addWidget(setContentButton, 0, 2);
    g->addWidget(qv::ui::captionFor(dueEdit, QStringLiteral("到期时间："), main), 1, 0);
    g->addWidget(dueEdit, 1, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(noteEdit, QStringLiteral("备    注："), main), 2, 0, Qt::AlignTop);
    g->addWidget(noteEdit, 2, 1, 1, 2);
    g->addLayout(buttons, 3, 0, 1, 3);
    g->setRowStretch(4, 1);

    eventsPanel = new QGroupBox(QStringLiteral("设置提醒内容"), this);
    eventsGrid = new DataGrid(eventsPanel);
    eventsGrid->setAccessibleName(QStringLiteral("事件名称"));
    eventsGrid->setDataSet(&OstrelDMForm->ADODS_sjmc);
    eventsGrid->setHiddenColumns({QStringLiteral("编号")});
    eventsGrid->setTitlesCentred(true);
    eventsGrid->horizontalHeader()->setStretchLastSection(true);
    eventsGrid->setFixedSize(200, 170);
    eventNameEdit = new QLineEdit(eventsPanel);
    // Enabled only while a name is being added or changed: appendClicked and editClicked turn it
    // on, discardPending turns it off.
    eventNameEdit->setEnabled(false);
    appendButton = new QPushButton(QStringLiteral("增加"), eventsPanel);
    editButton = new QPushButton(QStringLiteral("修改"), eventsPanel);
    deleteButton = new QPushButton(QStringLiteral("删除"), eventsPanel);
    chooseButton = new QPushButton(QStringLiteral("确定"), eventsPanel);
    closeButton = new QPushButton(QStringLiteral("关闭"), eventsPanel);
    auto* pl = new QGridLayout(eventsPanel);
    pl->addWidget(eventsGrid, 0, 0, 6, 1);
    int row = 0;
    for (QPushButton* b : {appendButton, editButton, deleteButton, chooseButton, closeButton}) {
        // Push buttons in a dialog are auto-default, so without this Enter in the name field could
        // press one of the panel's buttons.
        b->setAutoDefault(false);
        pl->addWidget(b, row++, 1);
    }
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(qv::ui::captionFor(eventNameEdit, QStringLiteral("事件名称："), eventsPanel));
    nameRow->addWidget(eventNameEdit, 1);
    pl->addLayout(nameRow, 6, 0, 1, 2);

    auto* outer = new QHBoxLayout(this);
    outer->addWidget(main);
    outer->addWidget(eventsPanel);
    eventsPanel->hide();

    connect(setContentButton, &QToolButton::clicked, this, &TdqtxszForm::setContentClicked);
    connect(saveButton, &QPushButton::clicked, this, &TdqtxszForm::saveClicked);
    connect(appendButton, &QPushButton::clicked, this, &TdqtxszForm::appendClicked);
    connect(editButton, &QPushButton::clicked, this, &TdqtxszForm::editClicked);
    connect(deleteButton, &QPushButton::clicked, this, &TdqtxszForm::deleteClicked);
    connect(chooseButton, &QPushButton::clicked, this, &TdqtxszForm::chooseClicked);
    connect(closeButton, &QPushButton::clicked, this, &TdqtxszForm::closeClicked);
    connect(eventsGrid, &DataGrid::rowDoubleClicked, this, &TdqtxszForm::chooseClicked);
    // Moving to another row stores the row being typed.
    connect(&OstrelDMForm->ADODS_sjmc, &qv::DataSet::currentChanged, this, [this](int r) {
        // A new name is stored on any change of row, an edited one only when the row really
        // differs. With row 3 being edited, a signal for row 3 keeps the typing going and a signal
        // for row 4 stores it.
        if (m_pending == Pending::Adding || (m_pending == Pending::Editing && r != m_editRow)) postPending();
    });
    finishSetup(true);
}

void TdqtxszForm::fillEventNames()
{
    eventCombo->clear();
    try {
        eventCombo->addItems(qv::eventNames(mainDb()));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    // Filling an empty combo box selects its first item. Undoing that makes the user choose, and
    // saveClicked sends an empty event name until then.
    eventCombo->setCurrentIndex(-1);
}

void TdqtxszForm::prepareAdd(const QString& card, qv::DueDateCaller caller)
{
    fillEventNames();
    dueEdit->setDate(qv::today());
    noteEdit->clear();
    // Also drops a half-typed name and closes ADODS_sjmc, in case the panel was left open.
    showEditor(false);
    AddFlag = true;
    RowNo = 0;
    CardNo = card;
    Caller = caller;
    eventCombo->setFocus();
}

void TdqtxszForm::prepareModify(int id, const QString& card, const QString& eventName, const QDate& due, const QString& remark,
                                qv::DueDateCaller caller)
{
    fillEventNames();
    // findText gives -1 for a name that is not in the list, which leaves the combo box without a
    // selection.
    eventCombo->setCurrentIndex(eventCombo->findText(eventName));
    if (due.isValid()) dueEdit->setDate(due);
    else dueEdit->clear();
    noteEdit->setPlainText(remark);
    showEditor(false);
    AddFlag = false;
    RowNo = id;
    CardNo = card;
    Caller = caller;
    eventCombo->setFocus();
}

// Hiding throws a half-typed name away, so a handler that wants to keep it calls postPending
// first. If opening fails, the early return leaves the panel's visibility as it was.
void TdqtxszForm::showEditor(bool on)
{
    if (on) {
        try {
            // Closed before it is opened so that the names are read again each time the panel
            // appears.
            OstrelDMForm->ADODS_sjmc.close();
            OstrelDMForm->ADODS_sjmc.open();
        } catch (const qv::DbError& e) {
            qv::ui::showError(e.text());
            return;
        }
    } else {
        discardPending();
        OstrelDMForm->ADODS_sjmc.close();
    }
    eventsPanel->setVisible(on);
}

void TdqtxszForm::setContentClicked()
{
    if (eventsPanel->isVisible()) {
        postPending();
        showEditor(false);
    } else {
        showEditor(true);
    }
}

void TdqtxszForm::saveClicked()
{
    qv::DueDateEntry entry;
    entry.adding = AddFlag;
    entry.id = RowNo;
    entry.card = CardNo;
    entry.eventName = eventCombo->currentIndex() >= 0 ? eventCombo->currentText() : QString();
    entry.dueDate = dueEdit->text();
    entry.remark = noteEdit->toPlainText();
    try {
        // A refusal comes back as a value, a database failure as an exception. Both leave the
        // dialog open with the input intact; the refusal is also tied to the field it concerns.
        if (auto refusal = qv::saveDueDate(mainDb(), entry)) {
            qv::ui::showRefusal(*refusal, {{qv::dueDateField::event, eventCombo}, {qv::dueDateField::date, dueEdit}});
            return;
        }
        if (Caller == qv::DueDateCaller::MemberWindow) qv::openMemberDueDates(OstrelDMForm->ADOQ_hydqtx, CardNo);
        else qv::openFrontDueDates(OstrelDMForm->ADOQ_xfdqtx, CardNo, qv::today());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}

// Copies the pending state and clears it before writing. The writes below can move the current
// row, and the currentChanged handler would then call this method again; with m_pending already
// None it does not. A name that is empty after trimming is dropped without a write.
void TdqtxszForm::postPending()
{
    const Pending pending = m_pending;
    const int row = m_editRow;
    const QString name = qv::trimmed(eventNameEdit->text());
    discardPending();
    if (pending == Pending::None || name.isEmpty()) return;
    qv::DataSet& ds = OstrelDMForm->ADODS_sjmc;
    try {
        if (pending == Pending::Adding) {
            ds.appendRow({{QStringLiteral("事件名称"), name}});
        } else if (row >= 0 && row < ds.recordCount()) {
            // The user has often moved on already when this runs. If row 2 was edited and row 5 is
            // now current, back is 5: row 2 is made current, written, and then row 5 becomes
            // current again.
            const int back = ds.recNo();
            ds.setRecNo(row);
            ds.editRow({{QStringLiteral("事件名称"), name}});
            if (back >= 0 && back != row) ds.setRecNo(back);
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TdqtxszForm::discardPending()
{
    m_pending = Pending::None;
    m_editRow = -1;
    eventNameEdit->clear();
    eventNameEdit->setEnabled(false);
}

void TdqtxszForm::appendClicked()
{
    // Stores a name still being typed, so pressing 增加 twice keeps the first one. The data set gets
    // no row until postPending runs.
    postPending();
    m_pending = Pending::Adding;
    eventNameEdit->setEnabled(true);
    eventNameEdit->clear();
    eventNameEdit->setFocus();
}

void TdqtxszForm::editClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_sjmc;
    if (!ds.isOpen() || ds.isEmpty()) return;
    postPending();
    m_pending = Pending::Editing;
    // Taken after postPending, which may itself have written to the data set, so that the row
    // number and the text loaded below belong to the same row.
    m_editRow = ds.recNo();
    eventNameEdit->setEnabled(true);
    eventNameEdit->setText(ds.text(QStringLiteral("事件名称")));
    eventNameEdit->setFocus();
    eventNameEdit->selectAll();
}

void TdqtxszForm::deleteClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_sjmc;
    // A new row not stored yet is simply dropped.
    if (m_pending == Pending::Adding) {
        discardPending();
        return;
    }
    if (!ds.isOpen() || ds.isEmpty()) return;
    // Must come before the deletion. If the current row changed while an edit was still pending,
    // the handler would store the typed name under a row number that may by then mean another row.
    discardPending();
    try {
        ds.deleteRow();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TdqtxszForm::chooseClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_sjmc;
    // Stored first, so that the name looked up below is the one just typed; showEditor(false)
    // would otherwise discard it.
    postPending();
    if (!ds.isOpen() || ds.isEmpty()) return;
    const int i = eventCombo->findText(ds.text(QStringLiteral("事件名称")));
    if (i >= 0) eventCombo->setCurrentIndex(i);
    showEditor(false);
}

void TdqtxszForm::closeClicked()
{
    postPending();
    showEditor(false);
}

// Accepting and rejecting both end here, so either way the panel is hidden, unsaved typing is
// dropped and ADODS_sjmc is closed.
void TdqtxszForm::done(int r)
{
    showEditor(false);
    QvDialog::done(r);
}
