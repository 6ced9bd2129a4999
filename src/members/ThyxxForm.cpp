/*
 * Fills, checks and saves the window for one member, which is reused for adding and modifying.
 * openAdd and openModify load the drop-downs, set m_adding and the fields, enable what the mode
 * allows and then show the window; a database error on the way leaves it unshown. Introducers, due
 * dates and count items come from shared data sets in OstrelDMForm, which the grids and the pick
 * list are bound to. saveClicked collects the fields as typed and passes them to addMember or
 * modifyMember by mode. However the window ends, done closes those shared sets.
 */
#include "members/ThyxxForm.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "members/TjcxfForm.h"
#include "members/TphotoForm.h"
#include "members/levels.h"
#include "members/member_records.h"
#include "members/pick_list_ui.h"
#include "reminders/TdqtxszForm.h"
#include "reminders/due_dates.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_runner.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"
#include "widgets/file_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

ThyxxForm* hyxxForm = nullptr;

namespace {
// Stacks the buttons at the top of a narrow column beside a grid. Auto-default is switched off
// because a QDialog would otherwise let Enter press one of these buttons instead of the window's
// own default.
QWidget* buttonColumn(QWidget* parent, QList<QPushButton*> buttons)
{
    auto* w = new QWidget(parent);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        col->addWidget(b);
    }
    col->addStretch();
    return w;
}
} // namespace

ThyxxForm::ThyxxForm(QWidget* parent) : QvDialog(QStringLiteral("会员基本信息"), parent)
{
    setObjectName(QStringLiteral("hyxxForm"));
    pagesTab = new QTabWidget(this);

    // ---- 详细信息 ----
    auto* detail = new QWidget(pagesTab);
    cardEdit = new QLineEdit(detail);
    nameEdit = new QLineEdit(detail);
    levelCombo = new QComboBox(detail);
    passwordEdit = new QLineEdit(detail);
    passwordEdit->setEchoMode(QLineEdit::Password);
    confirmEdit = new QLineEdit(detail);
    confirmEdit->setEchoMode(QLineEdit::Password);
    modeCombo = new QComboBox(detail);
    modeLabel = new QLabel(detail);
    modeLabel->setStyleSheet(QStringLiteral("color: rgb(0,0,200);"));
    pointsEdit = new QLineEdit(detail);
    qv::ui::installKeyFilter(pointsEdit, qv::ui::KeyFilter::Whole);
    discountEdit = new QLineEdit(detail);
    discountEdit->setReadOnly(true);
    depositEdit = new AmountEdit(detail);
    depositEdit->setText(QStringLiteral("0"));
    expiryCheck = new QCheckBox(QStringLiteral("有效日期到"), detail);
    expiryEdit = new DateEdit(detail);
    expiryEdit->setAccessibleName(QStringLiteral("有效日期"));
    autoUpgradeCheck = new QCheckBox(QStringLiteral("此卡根据积分自动升级"), detail);
    usableCheck = new QCheckBox(QStringLiteral("会员状态为可用"), detail);
    remarkEdit = new QLineEdit(detail);
    sexCombo = new QComboBox(detail);
    sexCombo->addItems({QStringLiteral("男"), QStringLiteral("女")});
    birthEdit = new DateEdit(detail);
    occupationEdit = new QLineEdit(detail);
    mobileEdit = new QLineEdit(detail);
    phoneEdit = new QLineEdit(detail);
    emailEdit = new QLineEdit(detail);
    idKindCombo = new QComboBox(detail);
    idKindCombo->addItems({QStringLiteral("身份证"), QStringLiteral("学生证"), QStringLiteral("军人证"), QStringLiteral("其它证件")});
    idNumberEdit = new QLineEdit(detail);
    addressEdit = new QLineEdit(detail);
    otherEdit = new QLineEdit(detail);
    joinedEdit = new DateEdit(detail);
    introducerEdit = new QLineEdit(detail);
    introducerEdit->setReadOnly(true);
    findIntroducerButton = new QPushButton(QStringLiteral("查找"), detail);
    clearIntroducerButton = new QPushButton(QStringLiteral("清除"), detail);
    for (QPushButton* b : {findIntroducerButton, clearIntroducerButton}) {
        b->setAutoDefault(false);
        b->setFixedWidth(48);
    }
    for (QLineEdit* e : {cardEdit, nameEdit, passwordEdit, confirmEdit, discountEdit, pointsEdit, remarkEdit, occupationEdit, mobileEdit,
                         phoneEdit, emailEdit, idNumberEdit, addressEdit, otherEdit})
        qv::ui::registerInputMethodField(e);

    photoLabel = new QLabel(QStringLiteral("（会员照片）"), detail);
    photoLabel->setFrameShape(QFrame::Box);
    photoLabel->setAlignment(Qt::AlignCenter);
    photoLabel->setFixedSize(130, 160);
    photoLabel->setAccessibleName(QStringLiteral("会员照片"));
    // The custom policy makes a right click emit customContextMenuRequested, which is connected
    // below to open photoMenu. A QLabel has no double-click signal, so that gesture is caught by
    // eventFilter instead.
    photoLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    photoLabel->installEventFilter(this);
    photoMenu = new QMenu(this);
    browsePhotoAction = photoMenu->addAction(QStringLiteral("浏览"));
    enlargePhotoAction = photoMenu->addAction(QStringLiteral("放大"));
    clearPhotoAction = photoMenu->addAction(QStringLiteral("清除"));

    auto* left = new QGridLayout;
    int r = 0;
    // Puts a caption in column 0 and its field in column 1, then advances the caller's row
    // counter. The counter is taken by reference, so rows added by hand between calls must advance
    // r themselves, as the r++ in the lines below does.
    auto addRow = [&](QGridLayout* g, int& row, QWidget* field, const QString& caption, QWidget* extra = nullptr) {
        g->addWidget(qv::ui::captionFor(field, caption, detail), row, 0);
        if (extra) {
            auto* h = new QHBoxLayout;
            h->addWidget(field, 1);
            h->addWidget(extra);
            g->addLayout(h, row, 1);
        } else {
            g->addWidget(field, row, 1);
        }
        ++row;
    };
    addRow(left, r, cardEdit, QStringLiteral("会员卡号："));
    addRow(left, r, nameEdit, QStringLiteral("会员姓名："));
    addRow(left, r, levelCombo, QStringLiteral("会员等级："));
    addRow(left, r, passwordEdit, QStringLiteral("会员密码："));
    addRow(left, r, confirmEdit, QStringLiteral("确认密码："));
    addRow(left, r, modeCombo, QStringLiteral("优惠方式："));
    left->addWidget(modeLabel, r++, 1);
    addRow(left, r, pointsEdit, QStringLiteral("会员积分："));
    addRow(left, r, discountEdit, QStringLiteral("会员折扣："));
    addRow(left, r, depositEdit, QStringLiteral("储值金额："));
    left->addWidget(expiryCheck, r, 0);
    left->addWidget(expiryEdit, r++, 1);
    left->addWidget(autoUpgradeCheck, r++, 0, 1, 2);
    left->addWidget(usableCheck, r++, 0, 1, 2);
    addRow(left, r, remarkEdit, QStringLiteral("备    注："));
    // r is now the first unused row. Giving it the stretch sends spare height below the fields
    // instead of spreading them apart; the right column does the same.
    left->setRowStretch(r, 1);
    left->setColumnMinimumWidth(1, 190);

    auto* right = new QGridLayout;
    // The counter is shared by both columns, so it restarts before the right grid is filled.
    r = 0;
    addRow(right, r, sexCombo, QStringLiteral("会员性别："));
    addRow(right, r, birthEdit, QStringLiteral("出生日期："));
    addRow(right, r, occupationEdit, QStringLiteral("单位职业："));
    addRow(right, r, mobileEdit, QStringLiteral("移动电话："));
    addRow(right, r, phoneEdit, QStringLiteral("固定电话："));
    addRow(right, r, emailEdit, QStringLiteral("电子邮件："));
    addRow(right, r, idKindCombo, QStringLiteral("证件类型："));
    addRow(right, r, idNumberEdit, QStringLiteral("证件号码："));
    addRow(right, r, addressEdit, QStringLiteral("联系地址："));
    addRow(right, r, otherEdit, QStringLiteral("其它信息："));
    addRow(right, r, joinedEdit, QStringLiteral("加入日期："));
    {
        auto* w = new QWidget(detail);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(introducerEdit, 1);
        h->addWidget(findIntroducerButton);
        h->addWidget(clearIntroducerButton);
        right->addWidget(qv::ui::captionFor(introducerEdit, QStringLiteral("介 绍 人："), detail), r, 0);
        right->addWidget(w, r++, 1);
    }
    right->setRowStretch(r, 1);
    right->setColumnMinimumWidth(1, 190);

    auto* photoCol = new QVBoxLayout;
    photoCol->addWidget(photoLabel);
    auto* hint = new QLabel(QStringLiteral("右击照片框：\n浏览、放大、清除"), detail);
    hint->setStyleSheet(QStringLiteral("color: gray;"));
    photoCol->addWidget(hint);
    photoCol->addStretch();

    auto* detailRow = new QHBoxLayout(detail);
    detailRow->addLayout(left);
    detailRow->addSpacing(12);
    detailRow->addLayout(right);
    detailRow->addSpacing(12);
    detailRow->addLayout(photoCol);
    pagesTab->addTab(detail, QStringLiteral("详细信息"));

    // ---- 到期提醒 ----
    auto* due = new QWidget(pagesTab);
    // The grids and the introducer list take addresses inside OstrelDMForm, so that object must
    // exist before this window is constructed and must outlive it.
    dueGrid = new DataGrid(QStringLiteral("到期提醒"), &OstrelDMForm->ADOQ_hydqtx, {QStringLiteral("编号")}, due);
    dueGrid->horizontalHeader()->setStretchLastSection(true);
    addDueButton = new QPushButton(QStringLiteral("添加"), due);
    modifyDueButton = new QPushButton(QStringLiteral("修改"), due);
    deleteDueButton = new QPushButton(QStringLiteral("删除"), due);
    auto* dueRow = new QHBoxLayout(due);
    dueRow->addWidget(dueGrid, 1);
    dueRow->addWidget(buttonColumn(due, {addDueButton, modifyDueButton, deleteDueButton}));
    pagesTab->addTab(due, QStringLiteral("到期提醒"));

    // ---- 该会员的计次项目 ----
    auto* count = new QWidget(pagesTab);
    countGrid = new DataGrid(QStringLiteral("该会员的计次项目"), &OstrelDMForm->ADODS_tmpjccz, {}, count);
    countGrid->horizontalHeader()->setStretchLastSection(true);
    addCountButton = new QPushButton(QStringLiteral("添加"), count);
    modifyCountButton = new QPushButton(QStringLiteral("修改"), count);
    deleteCountButton = new QPushButton(QStringLiteral("删除"), count);
    auto* countRow = new QHBoxLayout(count);
    countRow->addWidget(countGrid, 1);
    countRow->addWidget(buttonColumn(count, {addCountButton, modifyCountButton, deleteCountButton}));
    pagesTab->addTab(count, QStringLiteral("该会员的计次项目"));

    auto* buttons = okCancelRow(okButton, cancelButton);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pagesTab);
    outer->addLayout(buttons);

    introducerList = new PickList(QStringLiteral("选择介绍人"), QStringLiteral("会员卡号或姓名："), this);
    introducerList->setDataSet(&OstrelDMForm->ADODS_jsrxx);

    // activated fires only when the user picks an entry, not on setCurrentIndex. That lets
    // openModify select the stored level without levelChanged replacing the member's points and
    // discount, and it is why openAdd has to call levelChanged itself.
    connect(levelCombo, &QComboBox::activated, this, [this] { levelChanged(); });
    connect(modeCombo, &QComboBox::activated, this, [this] { modeChanged(); });
    // toggled fires only when the tick really changes, so a window reopened with the same tick
    // would not update the date field. Both open methods therefore also set its enabled state
    // directly.
    connect(expiryCheck, &QCheckBox::toggled, expiryEdit, &QWidget::setEnabled);
    connect(findIntroducerButton, &QPushButton::clicked, this, &ThyxxForm::findIntroducerClicked);
    connect(clearIntroducerButton, &QPushButton::clicked, this, &ThyxxForm::clearIntroducerClicked);
    connect(introducerList->searchEdit, &QLineEdit::textChanged, this, &ThyxxForm::introducerSearchChanged);
    connect(introducerList, &PickList::picked, this, &ThyxxForm::IntroducerPicked);
    connect(introducerList, &PickList::cancelled, introducerList, &QWidget::hide);
    connect(photoLabel, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { photoMenu->popup(photoLabel->mapToGlobal(p)); });
    connect(browsePhotoAction, &QAction::triggered, this, &ThyxxForm::browsePhotoClicked);
    connect(enlargePhotoAction, &QAction::triggered, this, &ThyxxForm::enlargePhotoClicked);
    connect(clearPhotoAction, &QAction::triggered, this, &ThyxxForm::clearPhotoClicked);
    connect(addDueButton, &QPushButton::clicked, this, &ThyxxForm::addDueClicked);
    connect(modifyDueButton, &QPushButton::clicked, this, &ThyxxForm::modifyDueClicked);
    connect(dueGrid, &DataGrid::rowDoubleClicked, this, &ThyxxForm::modifyDueClicked);
    connect(deleteDueButton, &QPushButton::clicked, this, &ThyxxForm::deleteDueClicked);
    connect(addCountButton, &QPushButton::clicked, this, &ThyxxForm::addCountClicked);
    connect(modifyCountButton, &QPushButton::clicked, this, &ThyxxForm::modifyCountClicked);
    connect(countGrid, &DataGrid::rowDoubleClicked, this, &ThyxxForm::modifyCountClicked);
    connect(deleteCountButton, &QPushButton::clicked, this, &ThyxxForm::deleteCountClicked);
    connect(okButton, &QPushButton::clicked, this, &ThyxxForm::saveClicked);
    finishSetup(true);
}

// Rebuilds both lists from the database at each opening, so changed levels and modes appear
// without a restart. The walk-in level is left out because it cannot be given to a member here.
// Database errors are not caught, so call this inside a try block.
void ThyxxForm::fillDropDowns()
{
    levelCombo->clear();
    modeCombo->clear();
    for (const qv::Level& l : qv::loadLevels(mainDb()))
        if (l.name != qv::kWalkInLevel) levelCombo->addItem(l.name);
    modeCombo->addItems(qv::modeNames(mainDb()));
}

void ThyxxForm::openAdd()
{
    try {
        fillDropDowns();
        m_adding = true;
        // findChildren searches all depths and so also reaches the search field of the introducer
        // list. That field is skipped: clearing it would emit textChanged and run
        // introducerSearchChanged, and findIntroducerClicked empties it before each use anyway.
        for (QLineEdit* e : findChildren<QLineEdit*>()) {
            if (e != depositEdit && e->parent() != introducerList) e->clear();
        }
        depositEdit->setText(QStringLiteral("0"));
        setPhoto(QString());
        sexCombo->setCurrentIndex(0);
        levelCombo->setCurrentIndex(levelCombo->count() > 0 ? 0 : -1);
        // findText gives -1 when the no-discount mode is not in the list. The box then shows
        // nothing, and saveClicked sends an empty mode.
        modeCombo->setCurrentIndex(modeCombo->findText(qv::kNoDiscountMode));
        idKindCombo->setCurrentIndex(0);
        // One year ahead is only a proposal: a window opened on 2024-03-10 holds 2025-03-10,
        // greyed out until the expiry box is ticked.
        expiryEdit->setDate(qv::today().addYears(1));
        expiryCheck->setChecked(false);
        expiryEdit->setEnabled(false);
        autoUpgradeCheck->setChecked(true);
        usableCheck->setChecked(true);
        birthEdit->clear();
        joinedEdit->setDate(qv::today());
        modeLabel->setText(QStringLiteral("实际款=所付存款*1"));
        // Fills the discount and starting points of the preselected level. It must follow the
        // clearing loop above, which would wipe them again. With no levels defined both fields
        // stay blank.
        if (levelCombo->currentIndex() >= 0) levelChanged();

        OstrelDMForm->ADOQ_hydqtx.close();
        // The work items are cleared before the set is opened again, so the count grid does not
        // start with entries left from an earlier window. The due-date set stays closed, as a new
        // card has no list loaded yet.
        qv::clearWorkCountItems(mainDb());
        OstrelDMForm->ADODS_tmpjccz.close();
        OstrelDMForm->ADODS_tmpjccz.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // openModify disables these three fields and hides the count page on the same window object,
    // so add mode has to undo that each time.
    cardEdit->setEnabled(true);
    modeCombo->setEnabled(true);
    depositEdit->setEnabled(true);
    introducerList->hide();
    pagesTab->setTabVisible(2, true);
    pagesTab->setCurrentIndex(0);
    cardEdit->setFocus();
    showModal();
}

void ThyxxForm::openModify(const QString& card)
{
    // The refusal comes before anything is loaded, so neither the fields nor the shared data set
    // are touched for a member who may not be edited.
    if (auto refusal = qv::refuseMemberModify(card)) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    qv::DataSet& m = OstrelDMForm->ADOQ_hykhxx;
    try {
        fillDropDowns();
        // The set is closed before its parameter changes, so that opening it runs the query for
        // this card rather than keeping rows of the previous one.
        m.close();
        m.setParam(QStringLiteral("hykh"), card);
        m.open();
        // The member can have been deleted since the caller's list was read. The window is then
        // not shown, and m_adding keeps its old value.
        if (m.isEmpty()) {
            m.close();
            return;
        }
        m_adding = false;
        cardEdit->setText(m.text(QStringLiteral("会员卡号")));
        nameEdit->setText(m.text(QStringLiteral("会员姓名")));
        // A stored level that is missing from the list gives -1 and leaves the box empty. The same
        // holds for the mode, sex and ID kind boxes below.
        levelCombo->setCurrentIndex(levelCombo->findText(m.text(QStringLiteral("会员卡等级"))));
        // Neither password field is filled from the record, so a save passes on only what is typed
        // in this window.
        passwordEdit->clear();
        confirmEdit->clear();
        const QString mode = m.text(QStringLiteral("优惠方式"));
        modeCombo->setCurrentIndex(modeCombo->findText(mode));
        const auto found = qv::findMode(mainDb(), mode);
        modeLabel->setText(found ? found->description : QString());
        // Remembered apart from the field, because the field can be edited before saveClicked
        // needs the original number.
        m_shownPoints = m.toInt(QStringLiteral("会员积分"));
        pointsEdit->setText(QString::number(m_shownPoints));
        // A null discount is shown blank, so that it can be told from a stored discount of 0.
        discountEdit->setText(m.value(QStringLiteral("会员折扣")).isNull() ? QString() : qv::shortNumber(m.toDouble(QStringLiteral("会员折扣"))));
        // Shown for information only: the balance is not saved from this window.
        depositEdit->setText(qv::money2(m.toDouble(QStringLiteral("卡内余额"))));
        // In this column true means that the expiry date applies: it ticks the box and enables the
        // date.
        const bool expires = m.toBool(QStringLiteral("是否永久"));
        expiryCheck->setChecked(expires);
        const QDate expiry = m.date(QStringLiteral("有效日期"));
        // A missing date has to clear the field, or the date of the member shown before would
        // remain and be saved with this one. The birth and joining dates follow the same rule.
        if (expiry.isValid()) expiryEdit->setDate(expiry);
        else expiryEdit->clear();
        expiryEdit->setEnabled(expires);
        autoUpgradeCheck->setChecked(m.toBool(QStringLiteral("自动升级")));
        // Only the exact text 可用 ticks the box; every other state, an empty one included, shows as
        // unticked.
        usableCheck->setChecked(m.text(QStringLiteral("当前状态")) == QStringLiteral("可用"));
        remarkEdit->setText(m.text(QStringLiteral("备注")));
        sexCombo->setCurrentIndex(sexCombo->findText(m.text(QStringLiteral("性别"))));
        const QDate birth = m.date(QStringLiteral("出生日期"));
        if (birth.isValid()) birthEdit->setDate(birth);
        else birthEdit->clear();
        const QString occupation = m.text(QStringLiteral("单位职业"));
        // The marker for an unfilled occupation is shown as an empty field, so the user does not
        // have to delete it before typing.
        occupationEdit->setText(occupation == qv::kNotFilled ? QString() : occupation);
        mobileEdit->setText(m.text(QStringLiteral("联系电话")));
        phoneEdit->setText(m.text(QStringLiteral("固定电话")));
        emailEdit->setText(m.text(QStringLiteral("电子邮件")));
        idKindCombo->setCurrentIndex(idKindCombo->findText(m.text(QStringLiteral("证件类型"))));
        idNumberEdit->setText(m.text(QStringLiteral("证件号码")));
        addressEdit->setText(m.text(QStringLiteral("联系地址")));
        otherEdit->setText(m.text(QStringLiteral("其它信息")));
        const QDate joined = m.date(QStringLiteral("加入日期"));
        if (joined.isValid()) joinedEdit->setDate(joined);
        else joinedEdit->clear();
        introducerEdit->setText(m.text(QStringLiteral("介绍人")));
        setPhoto(m.text(QStringLiteral("会员照片")));
        // All values have been copied into the widgets, so the member record is not held open
        // while the user edits. The due-date set opened next stays open because its grid displays
        // it.
        m.close();
        qv::openMemberDueDates(OstrelDMForm->ADOQ_hydqtx, card);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // Card number, mode and balance are display only in this mode. The disabled card field still
    // supplies the number to cardForDueDates and saveClicked.
    cardEdit->setEnabled(false);
    modeCombo->setEnabled(false);
    depositEdit->setEnabled(false);
    introducerList->hide();
    pagesTab->setTabVisible(2, false);
    pagesTab->setCurrentIndex(0);
    nameEdit->setFocus();
    showModal();
}

// Looks the chosen level up by name and copies its service rate and lower points limit into the
// fields. This happens in both modes and replaces what was there: with 800 in the points field,
// picking a level that starts at 500 leaves 500. If the name is no longer found, both fields stay
// as they are.
void ThyxxForm::levelChanged()
{
    const QString name = levelCombo->currentText();
    try {
        for (const qv::Level& l : qv::loadLevels(mainDb())) {
            if (l.name != name) continue;
            discountEdit->setText(qv::shortNumber(l.serviceRate));
            pointsEdit->setText(QString::number(l.low));
            return;
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void ThyxxForm::modeChanged()
{
    try {
        // A mode that has since been removed blanks the label, so the description of the earlier
        // choice does not stand beside it.
        const auto mode = qv::findMode(mainDb(), modeCombo->currentText());
        modeLabel->setText(mode ? mode->description : QString());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void ThyxxForm::findIntroducerClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jsrxx;
    // If the list cannot be reopened, the pick list stays hidden and the current introducer is
    // kept.
    if (!qv::ui::reopenUnfiltered(ds)) return;
    // The rows have just been loaded unfiltered, so signals are blocked while the old search text
    // is cleared; otherwise introducerSearchChanged would run on it for nothing.
    introducerList->searchEdit->blockSignals(true);
    introducerList->searchEdit->clear();
    introducerList->searchEdit->blockSignals(false);
    introducerList->showOverParent();
}

void ThyxxForm::introducerSearchChanged()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jsrxx;
    if (!ds.isOpen()) return;
    // Text made only of spaces counts as empty and brings all rows back. Otherwise the open set is
    // filtered in place on each keystroke, without a new query from here.
    const QString t = qv::trimmed(introducerList->searchEdit->text());
    if (t.isEmpty()) ds.clearFilter();
    else ds.setFilter(qv::RowFilter::cardOrName(t));
}

void ThyxxForm::IntroducerPicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jsrxx;
    // The card number of the current row is taken, not the name. When the search leaves no rows,
    // the introducer keeps its value and the list still closes.
    if (ds.isOpen() && !ds.isEmpty()) introducerEdit->setText(ds.text(QStringLiteral("会员卡号")));
    introducerList->hide();
}

void ThyxxForm::clearIntroducerClicked() { introducerEdit->clear(); }

// Keeps the path even when the file is missing or cannot be read as a picture; only the preview
// falls back to the caption. Saving a member on a machine that cannot reach the picture therefore
// still passes on the stored path.
void ThyxxForm::setPhoto(const QString& path)
{
    m_photoPath = path;
    const QPixmap pic = (!path.isEmpty() && QFileInfo::exists(path)) ? QPixmap(path) : QPixmap();
    if (pic.isNull()) {
        // A QLabel shows either a picture or a text, and setting one drops the other, so the
        // caption has to be set last.
        photoLabel->setPixmap(QPixmap());
        photoLabel->setText(QStringLiteral("（会员照片）"));
    } else {
        // The 130 by 160 label less 4 each way leaves 126 by 156 inside the frame. With the
        // proportions kept, a 600 by 600 picture becomes 126 by 126 and a 300 by 600 one becomes
        // 78 by 156.
        photoLabel->setPixmap(pic.scaled(photoLabel->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void ThyxxForm::browsePhotoClicked()
{
    QFileDialog dlg(this, QStringLiteral("选择会员照片"));
    dlg.setObjectName(QStringLiteral("photoFileDialog"));
    qv::ui::prepareFileDialog(dlg);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg *.png *.gif *.ico)"));
    dlg.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Cancelling leaves the present photo alone. On acceptance only the path is taken over, and it
    // reaches the member record when the window is saved.
    if (qv::ui::runModal(&dlg) != QDialog::Accepted) return;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return;
    setPhoto(files.first());
}

void ThyxxForm::enlargePhotoClicked()
{
    // The tests run from left to right, so showPicture is called only for an existing file. The
    // notice covers three cases: no path, a missing file, and a file that showPicture reports as
    // not shown.
    if (m_photoPath.isEmpty() || !QFileInfo::exists(m_photoPath) || !photoForm->showPicture(m_photoPath))
        qv::ui::showNotice(QStringLiteral("会员照片不存在！"));
}

void ThyxxForm::clearPhotoClicked() { setPhoto(QString()); }

void ThyxxForm::photoDoubleClicked()
{
    // The path decides here, not the preview. A path whose file is gone leads to the notice in
    // enlargePhotoClicked instead of the file dialog.
    if (!m_photoPath.isEmpty()) enlargePhotoClicked();
    else browsePhotoClicked();
}

bool ThyxxForm::eventFilter(QObject* obj, QEvent* ev)
{
    // Returning true ends the handling of the double click. Everything else must go on to
    // QvDialog, or its own event filtering would stop working.
    if (obj == photoLabel && ev->type() == QEvent::MouseButtonDblClick) {
        photoDoubleClicked();
        return true;
    }
    return QvDialog::eventFilter(obj, ev);
}

// Gives the trimmed card number and returns true, or reports an empty one and returns false. In
// add mode this is the number typed so far, which is not checked here against stored members.
bool ThyxxForm::cardForDueDates(QString* card)
{
    *card = qv::trimmed(cardEdit->text());
    if (!card->isEmpty()) return true;
    qv::ui::showError(QStringLiteral("会员卡号不能为空！"));
    // The page is switched first because a field on a hidden page cannot show the focus.
    pagesTab->setCurrentIndex(0);
    cardEdit->setFocus();
    return false;
}

void ThyxxForm::addDueClicked()
{
    QString card;
    if (!cardForDueDates(&card)) return;
    dqtxszForm->prepareAdd(card, qv::DueDateCaller::MemberWindow);
    dqtxszForm->showModal();
}

void ThyxxForm::modifyDueClicked()
{
    QString card;
    if (!cardForDueDates(&card)) return;
    qv::DataSet& ds = OstrelDMForm->ADOQ_hydqtx;
    // A closed or empty set has no current row to edit. In add mode the set starts out closed, so
    // this button then does nothing.
    if (!ds.isOpen() || ds.isEmpty()) return;
    dqtxszForm->prepareModify(ds.toInt(QStringLiteral("编号")), card, ds.text(QStringLiteral("事件名称")), ds.date(QStringLiteral("到期时间")),
                              ds.text(QStringLiteral("备注")), qv::DueDateCaller::MemberWindow);
    dqtxszForm->showModal();
}

void ThyxxForm::deleteDueClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADOQ_hydqtx;
    if (!ds.isOpen() || ds.isEmpty()) return;
    if (!qv::ui::confirmDelete()) return;
    try {
        // The row's own number identifies the entry, so no card number is needed. The requery
        // afterwards takes the deleted row out of the grid.
        qv::deleteDueDate(mainDb(), ds.toInt(QStringLiteral("编号")));
        ds.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void ThyxxForm::addCountClicked() { jcxfForm->openAdd(); }

void ThyxxForm::modifyCountClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    // openModify is given no row, so this makes sure there is a current one in the set before it
    // is called.
    if (!ds.isOpen() || ds.isEmpty()) return;
    jcxfForm->openModify();
}

void ThyxxForm::deleteCountClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    qv::ui::deleteCurrentRow(ds);
}

// Collects the widgets into one entry without checking them; text, dates and amounts go on as
// typed, and the called function decides. A refusal or a database error leaves the window open
// with its contents, so the user can correct them and press OK again.
void ThyxxForm::saveClicked()
{
    qv::MemberEntry e;
    e.card = cardEdit->text();
    e.name = nameEdit->text();
    e.level = levelCombo->currentIndex() >= 0 ? levelCombo->currentText() : QString();
    e.password = passwordEdit->text();
    e.confirm = confirmEdit->text();
    e.mode = modeCombo->currentIndex() >= 0 ? modeCombo->currentText() : QString();
    e.points = pointsEdit->text();
    // Set only for an existing member. If the window opened with 100 points and the user types
    // 130, the entry carries both numbers, so the change of 30 can be worked out.
    if (!m_adding) e.shownPoints = m_shownPoints;
    e.discount = discountEdit->text();
    e.deposit = depositEdit->text();
    e.hasExpiry = expiryCheck->isChecked();
    e.expiry = expiryEdit->text();
    e.autoUpgrade = autoUpgradeCheck->isChecked();
    e.usable = usableCheck->isChecked();
    e.remark = remarkEdit->text();
    e.sex = sexCombo->currentText();
    e.birth = birthEdit->text();
    e.occupation = occupationEdit->text();
    e.mobile = mobileEdit->text();
    e.phone = phoneEdit->text();
    e.email = emailEdit->text();
    e.idKind = idKindCombo->currentText();
    e.idNumber = idNumberEdit->text();
    e.address = addressEdit->text();
    e.other = otherEdit->text();
    e.joined = joinedEdit->text();
    e.introducer = introducerEdit->text();
    e.photo = m_photoPath;
    try {
        const qv::Check refusal = m_adding ? qv::addMember(mainDb(), e) : qv::modifyMember(mainDb(), e);
        // An empty result means the member was saved. The fields named in the refusal are on the
        // first page, so that page is brought forward before one of them is pointed out.
        if (refusal) {
            pagesTab->setCurrentIndex(0);
            qv::ui::showRefusal(*refusal, {{qv::memberField::card, cardEdit}, {qv::memberField::name, nameEdit},
                                           {qv::memberField::password, passwordEdit}, {qv::memberField::level, levelCombo},
                                           {qv::memberField::mode, modeCombo}, {qv::memberField::points, pointsEdit},
                                           {qv::memberField::deposit, depositEdit}, {qv::memberField::expiry, expiryEdit},
                                           {qv::memberField::birth, birthEdit}, {qv::memberField::joined, joinedEdit}});
            return;
        }
        qv::DataSet& list = OstrelDMForm->ADODS_hyxx;
        // The member list may not have been open when this window was called, so it is opened in
        // that case and otherwise read again.
        if (list.isOpen()) list.requery();
        else list.open();
    } catch (const qv::DbError& ex) {
        qv::ui::showError(ex.text());
        return;
    }
    accept();
}

// QDialog sends accept, reject and Escape through done, so this cleanup runs for OK and Cancel
// alike. Dropping the introducer filter keeps an old search from applying at the next use. The
// base call comes last because it hides the window and ends its modal run.
void ThyxxForm::done(int r)
{
    introducerList->hide();
    OstrelDMForm->ADODS_jsrxx.close();
    OstrelDMForm->ADODS_jsrxx.clearFilter();
    OstrelDMForm->ADOQ_hydqtx.close();
    OstrelDMForm->ADODS_tmpjccz.close();
    QvDialog::done(r);
}
