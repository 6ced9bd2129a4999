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
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(200);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("设置提醒内容"));
    SpeedButton1->setAccessibleName(QStringLiteral("设置提醒内容"));
    DateEdit1 = new DateEdit(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setFixedHeight(90);
    qv::ui::registerInputMethodField(Memo1);
    auto* buttons = okCancelRow(BitBtn1, BitBtn2, QStringLiteral("保存"));

    auto* main = new QWidget(this);
    auto* g = new QGridLayout(main);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(qv::ui::captionFor(ComboBox1, QStringLiteral("事件名称："), main), 0, 0);
    g->addWidget(ComboBox1, 0, 1);
    g->addWidget(SpeedButton1, 0, 2);
    g->addWidget(qv::ui::captionFor(DateEdit1, QStringLiteral("到期时间："), main), 1, 0);
    g->addWidget(DateEdit1, 1, 1, 1, 2);
    g->addWidget(qv::ui::captionFor(Memo1, QStringLiteral("备    注："), main), 2, 0, Qt::AlignTop);
    g->addWidget(Memo1, 2, 1, 1, 2);
    g->addLayout(buttons, 3, 0, 1, 3);
    g->setRowStretch(4, 1);

    Panel1 = new QGroupBox(QStringLiteral("设置提醒内容"), this);
    DBGrid1 = new DataGrid(Panel1);
    DBGrid1->setAccessibleName(QStringLiteral("事件名称"));
    DBGrid1->setDataSet(&OstrelDMForm->ADODS_sjmc);
    DBGrid1->setHiddenColumns({QStringLiteral("编号")});
    DBGrid1->setTitlesCentred(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setFixedSize(200, 170);
    EditName = new QLineEdit(Panel1);
    EditName->setEnabled(false);
    BtnAppend = new QPushButton(QStringLiteral("增加"), Panel1);
    BtnEdit = new QPushButton(QStringLiteral("修改"), Panel1);
    BtnDelete = new QPushButton(QStringLiteral("删除"), Panel1);
    BtnChoose = new QPushButton(QStringLiteral("确定"), Panel1);
    BtnClose = new QPushButton(QStringLiteral("关闭"), Panel1);
    auto* pl = new QGridLayout(Panel1);
    pl->addWidget(DBGrid1, 0, 0, 6, 1);
    int row = 0;
    for (QPushButton* b : {BtnAppend, BtnEdit, BtnDelete, BtnChoose, BtnClose}) {
        b->setAutoDefault(false);
        pl->addWidget(b, row++, 1);
    }
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(qv::ui::captionFor(EditName, QStringLiteral("事件名称："), Panel1));
    nameRow->addWidget(EditName, 1);
    pl->addLayout(nameRow, 6, 0, 1, 2);

    auto* outer = new QHBoxLayout(this);
    outer->addWidget(main);
    outer->addWidget(Panel1);
    Panel1->hide();

    connect(SpeedButton1, &QToolButton::clicked, this, &TdqtxszForm::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TdqtxszForm::BitBtn1Click);
    connect(BtnAppend, &QPushButton::clicked, this, &TdqtxszForm::BtnAppendClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TdqtxszForm::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TdqtxszForm::BtnDeleteClick);
    connect(BtnChoose, &QPushButton::clicked, this, &TdqtxszForm::BtnChooseClick);
    connect(BtnClose, &QPushButton::clicked, this, &TdqtxszForm::BtnCloseClick);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TdqtxszForm::BtnChooseClick);
    // Moving to another row stores the row being typed.
    connect(&OstrelDMForm->ADODS_sjmc, &qv::DataSet::currentChanged, this, [this](int r) {
        if (m_pending == Pending::Adding || (m_pending == Pending::Editing && r != m_editRow)) postPending();
    });
    finishSetup(true);
}

void TdqtxszForm::fillEventNames()
{
    ComboBox1->clear();
    try {
        ComboBox1->addItems(qv::eventNames(mainDb()));
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    ComboBox1->setCurrentIndex(-1);
}

void TdqtxszForm::prepareAdd(const QString& card, qv::DueDateCaller caller)
{
    fillEventNames();
    DateEdit1->setDate(qv::today());
    Memo1->clear();
    showEditor(false);
    AddFlag = true;
    RowNo = 0;
    CardNo = card;
    Caller = caller;
    ComboBox1->setFocus();
}

void TdqtxszForm::prepareModify(int id, const QString& card, const QString& eventName, const QDate& due, const QString& remark,
                                qv::DueDateCaller caller)
{
    fillEventNames();
    ComboBox1->setCurrentIndex(ComboBox1->findText(eventName));
    if (due.isValid()) DateEdit1->setDate(due);
    else DateEdit1->clear();
    Memo1->setPlainText(remark);
    showEditor(false);
    AddFlag = false;
    RowNo = id;
    CardNo = card;
    Caller = caller;
    ComboBox1->setFocus();
}

void TdqtxszForm::showEditor(bool on)
{
    if (on) {
        try {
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
    Panel1->setVisible(on);
}

void TdqtxszForm::SpeedButton1Click()
{
    if (Panel1->isVisible()) {
        postPending();
        showEditor(false);
    } else {
        showEditor(true);
    }
}

void TdqtxszForm::BitBtn1Click()
{
    qv::DueDateEntry entry;
    entry.adding = AddFlag;
    entry.id = RowNo;
    entry.card = CardNo;
    entry.eventName = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    entry.dueDate = DateEdit1->text();
    entry.remark = Memo1->toPlainText();
    try {
        if (auto refusal = qv::saveDueDate(mainDb(), entry)) {
            qv::ui::showRefusal(*refusal, {{qv::dueDateField::event, ComboBox1}, {qv::dueDateField::date, DateEdit1}});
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

void TdqtxszForm::postPending()
{
    const Pending pending = m_pending;
    const int row = m_editRow;
    const QString name = qv::trimmed(EditName->text());
    discardPending();
    if (pending == Pending::None || name.isEmpty()) return;
    qv::DataSet& ds = OstrelDMForm->ADODS_sjmc;
    try {
        if (pending == Pending::Adding) {
            ds.appendRow({{QStringLiteral("事件名称"), name}});
        } else if (row >= 0 && row < ds.recordCount()) {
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
    EditName->clear();
    EditName->setEnabled(false);
}

void TdqtxszForm::BtnAppendClick()
{
    postPending();
    m_pending = Pending::Adding;
    EditName->setEnabled(true);
    EditName->clear();
    EditName->setFocus();
}

void TdqtxszForm::BtnEditClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_sjmc;
    if (!ds.isOpen() || ds.isEmpty()) return;
    postPending();
    m_pending = Pending::Editing;
    m_editRow = ds.recNo();
    EditName->setEnabled(true);
    EditName->setText(ds.text(QStringLiteral("事件名称")));
    EditName->setFocus();
    EditName->selectAll();
}

void TdqtxszForm::BtnDeleteClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_sjmc;
    // A new row not stored yet is simply dropped.
    if (m_pending == Pending::Adding) {
        discardPending();
        return;
    }
    if (!ds.isOpen() || ds.isEmpty()) return;
    discardPending();
    try {
        ds.deleteRow();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void TdqtxszForm::BtnChooseClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_sjmc;
    postPending();
    if (!ds.isOpen() || ds.isEmpty()) return;
    const int i = ComboBox1->findText(ds.text(QStringLiteral("事件名称")));
    if (i >= 0) ComboBox1->setCurrentIndex(i);
    showEditor(false);
}

void TdqtxszForm::BtnCloseClick()
{
    postPending();
    showEditor(false);
}

void TdqtxszForm::done(int r)
{
    showEditor(false);
    QvDialog::done(r);
}
