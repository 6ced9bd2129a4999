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
    PageControl1 = new QTabWidget(this);

    // ---- 详细信息 ----
    auto* detail = new QWidget(PageControl1);
    CardEdit = new QLineEdit(detail);
    NameEdit = new QLineEdit(detail);
    LevelCombo = new QComboBox(detail);
    PasswordEdit = new QLineEdit(detail);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    ConfirmEdit = new QLineEdit(detail);
    ConfirmEdit->setEchoMode(QLineEdit::Password);
    ModeCombo = new QComboBox(detail);
    ModeLabel = new QLabel(detail);
    ModeLabel->setStyleSheet(QStringLiteral("color: rgb(0,0,200);"));
    PointsEdit = new QLineEdit(detail);
    qv::ui::installKeyFilter(PointsEdit, qv::ui::KeyFilter::Whole);
    DiscountEdit = new QLineEdit(detail);
    DiscountEdit->setReadOnly(true);
    DepositEdit = new AmountEdit(detail);
    DepositEdit->setText(QStringLiteral("0"));
    ExpiryCheck = new QCheckBox(QStringLiteral("有效日期到"), detail);
    ExpiryDate = new DateEdit(detail);
    ExpiryDate->setAccessibleName(QStringLiteral("有效日期"));
    AutoUpgradeCheck = new QCheckBox(QStringLiteral("此卡根据积分自动升级"), detail);
    UsableCheck = new QCheckBox(QStringLiteral("会员状态为可用"), detail);
    RemarkEdit = new QLineEdit(detail);
    SexCombo = new QComboBox(detail);
    SexCombo->addItems({QStringLiteral("男"), QStringLiteral("女")});
    BirthDate = new DateEdit(detail);
    OccupationEdit = new QLineEdit(detail);
    MobileEdit = new QLineEdit(detail);
    PhoneEdit = new QLineEdit(detail);
    EmailEdit = new QLineEdit(detail);
    IdKindCombo = new QComboBox(detail);
    IdKindCombo->addItems({QStringLiteral("身份证"), QStringLiteral("学生证"), QStringLiteral("军人证"), QStringLiteral("其它证件")});
    IdNumberEdit = new QLineEdit(detail);
    AddressEdit = new QLineEdit(detail);
    OtherEdit = new QLineEdit(detail);
    JoinDate = new DateEdit(detail);
    IntroducerEdit = new QLineEdit(detail);
    IntroducerEdit->setReadOnly(true);
    FindIntroducer = new QPushButton(QStringLiteral("查找"), detail);
    ClearIntroducer = new QPushButton(QStringLiteral("清除"), detail);
    for (QPushButton* b : {FindIntroducer, ClearIntroducer}) {
        b->setAutoDefault(false);
        b->setFixedWidth(48);
    }
    for (QLineEdit* e : {CardEdit, NameEdit, PasswordEdit, ConfirmEdit, DiscountEdit, PointsEdit, RemarkEdit, OccupationEdit, MobileEdit,
                         PhoneEdit, EmailEdit, IdNumberEdit, AddressEdit, OtherEdit})
        qv::ui::registerInputMethodField(e);

    Image1 = new QLabel(QStringLiteral("（会员照片）"), detail);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFixedSize(130, 160);
    Image1->setAccessibleName(QStringLiteral("会员照片"));
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    Image1->installEventFilter(this);
    PhotoMenu = new QMenu(this);
    PhotoBrowse = PhotoMenu->addAction(QStringLiteral("浏览"));
    PhotoEnlarge = PhotoMenu->addAction(QStringLiteral("放大"));
    PhotoClear = PhotoMenu->addAction(QStringLiteral("清除"));

    auto* left = new QGridLayout;
    int r = 0;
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
    addRow(left, r, CardEdit, QStringLiteral("会员卡号："));
    addRow(left, r, NameEdit, QStringLiteral("会员姓名："));
    addRow(left, r, LevelCombo, QStringLiteral("会员等级："));
    addRow(left, r, PasswordEdit, QStringLiteral("会员密码："));
    addRow(left, r, ConfirmEdit, QStringLiteral("确认密码："));
    addRow(left, r, ModeCombo, QStringLiteral("优惠方式："));
    left->addWidget(ModeLabel, r++, 1);
    addRow(left, r, PointsEdit, QStringLiteral("会员积分："));
    addRow(left, r, DiscountEdit, QStringLiteral("会员折扣："));
    addRow(left, r, DepositEdit, QStringLiteral("储值金额："));
    left->addWidget(ExpiryCheck, r, 0);
    left->addWidget(ExpiryDate, r++, 1);
    left->addWidget(AutoUpgradeCheck, r++, 0, 1, 2);
    left->addWidget(UsableCheck, r++, 0, 1, 2);
    addRow(left, r, RemarkEdit, QStringLiteral("备    注："));
    left->setRowStretch(r, 1);
    left->setColumnMinimumWidth(1, 190);

    auto* right = new QGridLayout;
    r = 0;
    addRow(right, r, SexCombo, QStringLiteral("会员性别："));
    addRow(right, r, BirthDate, QStringLiteral("出生日期："));
    addRow(right, r, OccupationEdit, QStringLiteral("单位职业："));
    addRow(right, r, MobileEdit, QStringLiteral("移动电话："));
    addRow(right, r, PhoneEdit, QStringLiteral("固定电话："));
    addRow(right, r, EmailEdit, QStringLiteral("电子邮件："));
    addRow(right, r, IdKindCombo, QStringLiteral("证件类型："));
    addRow(right, r, IdNumberEdit, QStringLiteral("证件号码："));
    addRow(right, r, AddressEdit, QStringLiteral("联系地址："));
    addRow(right, r, OtherEdit, QStringLiteral("其它信息："));
    addRow(right, r, JoinDate, QStringLiteral("加入日期："));
    {
        auto* w = new QWidget(detail);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(IntroducerEdit, 1);
        h->addWidget(FindIntroducer);
        h->addWidget(ClearIntroducer);
        right->addWidget(qv::ui::captionFor(IntroducerEdit, QStringLiteral("介 绍 人："), detail), r, 0);
        right->addWidget(w, r++, 1);
    }
    right->setRowStretch(r, 1);
    right->setColumnMinimumWidth(1, 190);

    auto* photoCol = new QVBoxLayout;
    photoCol->addWidget(Image1);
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
    PageControl1->addTab(detail, QStringLiteral("详细信息"));

    // ---- 到期提醒 ----
    auto* due = new QWidget(PageControl1);
    DueGrid = new DataGrid(QStringLiteral("到期提醒"), &OstrelDMForm->ADOQ_hydqtx, {QStringLiteral("编号")}, due);
    DueGrid->horizontalHeader()->setStretchLastSection(true);
    DueAdd = new QPushButton(QStringLiteral("添加"), due);
    DueModify = new QPushButton(QStringLiteral("修改"), due);
    DueDelete = new QPushButton(QStringLiteral("删除"), due);
    auto* dueRow = new QHBoxLayout(due);
    dueRow->addWidget(DueGrid, 1);
    dueRow->addWidget(buttonColumn(due, {DueAdd, DueModify, DueDelete}));
    PageControl1->addTab(due, QStringLiteral("到期提醒"));

    // ---- 该会员的计次项目 ----
    auto* count = new QWidget(PageControl1);
    CountGrid = new DataGrid(QStringLiteral("该会员的计次项目"), &OstrelDMForm->ADODS_tmpjccz, {}, count);
    CountGrid->horizontalHeader()->setStretchLastSection(true);
    CountAdd = new QPushButton(QStringLiteral("添加"), count);
    CountModify = new QPushButton(QStringLiteral("修改"), count);
    CountDelete = new QPushButton(QStringLiteral("删除"), count);
    auto* countRow = new QHBoxLayout(count);
    countRow->addWidget(CountGrid, 1);
    countRow->addWidget(buttonColumn(count, {CountAdd, CountModify, CountDelete}));
    PageControl1->addTab(count, QStringLiteral("该会员的计次项目"));

    auto* buttons = okCancelRow(BitBtn1, BitBtn2);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl1);
    outer->addLayout(buttons);

    IntroducerList = new PickList(QStringLiteral("选择介绍人"), QStringLiteral("会员卡号或姓名："), this);
    IntroducerList->setDataSet(&OstrelDMForm->ADODS_jsrxx);

    connect(LevelCombo, &QComboBox::activated, this, [this] { LevelComboChange(); });
    connect(ModeCombo, &QComboBox::activated, this, [this] { ModeComboChange(); });
    connect(ExpiryCheck, &QCheckBox::toggled, ExpiryDate, &QWidget::setEnabled);
    connect(FindIntroducer, &QPushButton::clicked, this, &ThyxxForm::FindIntroducerClick);
    connect(ClearIntroducer, &QPushButton::clicked, this, &ThyxxForm::ClearIntroducerClick);
    connect(IntroducerList->SearchBox, &QLineEdit::textChanged, this, &ThyxxForm::IntroducerSearchChange);
    connect(IntroducerList, &PickList::picked, this, &ThyxxForm::IntroducerPicked);
    connect(IntroducerList, &PickList::cancelled, IntroducerList, &QWidget::hide);
    connect(Image1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PhotoMenu->popup(Image1->mapToGlobal(p)); });
    connect(PhotoBrowse, &QAction::triggered, this, &ThyxxForm::PhotoBrowseClick);
    connect(PhotoEnlarge, &QAction::triggered, this, &ThyxxForm::PhotoEnlargeClick);
    connect(PhotoClear, &QAction::triggered, this, &ThyxxForm::PhotoClearClick);
    connect(DueAdd, &QPushButton::clicked, this, &ThyxxForm::DueAddClick);
    connect(DueModify, &QPushButton::clicked, this, &ThyxxForm::DueModifyClick);
    connect(DueGrid, &DataGrid::rowDoubleClicked, this, &ThyxxForm::DueModifyClick);
    connect(DueDelete, &QPushButton::clicked, this, &ThyxxForm::DueDeleteClick);
    connect(CountAdd, &QPushButton::clicked, this, &ThyxxForm::CountAddClick);
    connect(CountModify, &QPushButton::clicked, this, &ThyxxForm::CountModifyClick);
    connect(CountGrid, &DataGrid::rowDoubleClicked, this, &ThyxxForm::CountModifyClick);
    connect(CountDelete, &QPushButton::clicked, this, &ThyxxForm::CountDeleteClick);
    connect(BitBtn1, &QPushButton::clicked, this, &ThyxxForm::BitBtn1Click);
    finishSetup(true);
}

void ThyxxForm::fillDropDowns()
{
    LevelCombo->clear();
    ModeCombo->clear();
    for (const qv::Level& l : qv::loadLevels(mainDb()))
        if (l.name != qv::kWalkInLevel) LevelCombo->addItem(l.name);
    ModeCombo->addItems(qv::modeNames(mainDb()));
}

void ThyxxForm::openAdd()
{
    try {
        fillDropDowns();
        m_adding = true;
        for (QLineEdit* e : findChildren<QLineEdit*>()) {
            if (e != DepositEdit && e->parent() != IntroducerList) e->clear();
        }
        DepositEdit->setText(QStringLiteral("0"));
        setPhoto(QString());
        SexCombo->setCurrentIndex(0);
        LevelCombo->setCurrentIndex(LevelCombo->count() > 0 ? 0 : -1);
        ModeCombo->setCurrentIndex(ModeCombo->findText(qv::kNoDiscountMode));
        IdKindCombo->setCurrentIndex(0);
        ExpiryDate->setDate(qv::today().addYears(1));
        ExpiryCheck->setChecked(false);
        ExpiryDate->setEnabled(false);
        AutoUpgradeCheck->setChecked(true);
        UsableCheck->setChecked(true);
        BirthDate->clear();
        JoinDate->setDate(qv::today());
        ModeLabel->setText(QStringLiteral("实际款=所付存款*1"));
        if (LevelCombo->currentIndex() >= 0) LevelComboChange();

        OstrelDMForm->ADOQ_hydqtx.close();
        qv::clearWorkCountItems(mainDb());
        OstrelDMForm->ADODS_tmpjccz.close();
        OstrelDMForm->ADODS_tmpjccz.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    CardEdit->setEnabled(true);
    ModeCombo->setEnabled(true);
    DepositEdit->setEnabled(true);
    IntroducerList->hide();
    PageControl1->setTabVisible(2, true);
    PageControl1->setCurrentIndex(0);
    CardEdit->setFocus();
    showModal();
}

void ThyxxForm::openModify(const QString& card)
{
    if (auto refusal = qv::refuseMemberModify(card)) {
        qv::ui::showRefusal(*refusal);
        return;
    }
    qv::DataSet& m = OstrelDMForm->ADOQ_hykhxx;
    try {
        fillDropDowns();
        m.close();
        m.setParam(QStringLiteral("hykh"), card);
        m.open();
        if (m.isEmpty()) {
            m.close();
            return;
        }
        m_adding = false;
        CardEdit->setText(m.text(QStringLiteral("会员卡号")));
        NameEdit->setText(m.text(QStringLiteral("会员姓名")));
        LevelCombo->setCurrentIndex(LevelCombo->findText(m.text(QStringLiteral("会员卡等级"))));
        PasswordEdit->clear();
        ConfirmEdit->clear();
        const QString mode = m.text(QStringLiteral("优惠方式"));
        ModeCombo->setCurrentIndex(ModeCombo->findText(mode));
        const auto found = qv::findMode(mainDb(), mode);
        ModeLabel->setText(found ? found->description : QString());
        PointsEdit->setText(QString::number(m.toInt(QStringLiteral("会员积分"))));
        DiscountEdit->setText(m.value(QStringLiteral("会员折扣")).isNull() ? QString() : qv::shortNumber(m.toDouble(QStringLiteral("会员折扣"))));
        // Shown for information only: the balance is not saved from this window.
        DepositEdit->setText(qv::money2(m.toDouble(QStringLiteral("卡内余额"))));
        const bool expires = m.toBool(QStringLiteral("是否永久"));
        ExpiryCheck->setChecked(expires);
        const QDate expiry = m.date(QStringLiteral("有效日期"));
        if (expiry.isValid()) ExpiryDate->setDate(expiry);
        else ExpiryDate->clear();
        ExpiryDate->setEnabled(expires);
        AutoUpgradeCheck->setChecked(m.toBool(QStringLiteral("自动升级")));
        UsableCheck->setChecked(m.text(QStringLiteral("当前状态")) == QStringLiteral("可用"));
        RemarkEdit->setText(m.text(QStringLiteral("备注")));
        SexCombo->setCurrentIndex(SexCombo->findText(m.text(QStringLiteral("性别"))));
        const QDate birth = m.date(QStringLiteral("出生日期"));
        if (birth.isValid()) BirthDate->setDate(birth);
        else BirthDate->clear();
        const QString occupation = m.text(QStringLiteral("单位职业"));
        OccupationEdit->setText(occupation == qv::kNotFilled ? QString() : occupation);
        MobileEdit->setText(m.text(QStringLiteral("联系电话")));
        PhoneEdit->setText(m.text(QStringLiteral("固定电话")));
        EmailEdit->setText(m.text(QStringLiteral("电子邮件")));
        IdKindCombo->setCurrentIndex(IdKindCombo->findText(m.text(QStringLiteral("证件类型"))));
        IdNumberEdit->setText(m.text(QStringLiteral("证件号码")));
        AddressEdit->setText(m.text(QStringLiteral("联系地址")));
        OtherEdit->setText(m.text(QStringLiteral("其它信息")));
        const QDate joined = m.date(QStringLiteral("加入日期"));
        if (joined.isValid()) JoinDate->setDate(joined);
        else JoinDate->clear();
        IntroducerEdit->setText(m.text(QStringLiteral("介绍人")));
        setPhoto(m.text(QStringLiteral("会员照片")));
        m.close();
        qv::openMemberDueDates(OstrelDMForm->ADOQ_hydqtx, card);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    CardEdit->setEnabled(false);
    ModeCombo->setEnabled(false);
    DepositEdit->setEnabled(false);
    IntroducerList->hide();
    PageControl1->setTabVisible(2, false);
    PageControl1->setCurrentIndex(0);
    NameEdit->setFocus();
    showModal();
}

void ThyxxForm::LevelComboChange()
{
    const QString name = LevelCombo->currentText();
    try {
        for (const qv::Level& l : qv::loadLevels(mainDb())) {
            if (l.name != name) continue;
            DiscountEdit->setText(qv::shortNumber(l.serviceRate));
            PointsEdit->setText(QString::number(l.low));
            return;
        }
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void ThyxxForm::ModeComboChange()
{
    try {
        const auto mode = qv::findMode(mainDb(), ModeCombo->currentText());
        ModeLabel->setText(mode ? mode->description : QString());
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void ThyxxForm::FindIntroducerClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jsrxx;
    if (!qv::ui::reopenUnfiltered(ds)) return;
    IntroducerList->SearchBox->blockSignals(true);
    IntroducerList->SearchBox->clear();
    IntroducerList->SearchBox->blockSignals(false);
    IntroducerList->showOverParent();
}

void ThyxxForm::IntroducerSearchChange()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jsrxx;
    if (!ds.isOpen()) return;
    const QString t = qv::trimmed(IntroducerList->SearchBox->text());
    if (t.isEmpty()) ds.clearFilter();
    else ds.setFilter(qv::RowFilter::contains(QStringLiteral("会员卡号"), t) || qv::RowFilter::contains(QStringLiteral("会员姓名"), t));
}

void ThyxxForm::IntroducerPicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_jsrxx;
    if (ds.isOpen() && !ds.isEmpty()) IntroducerEdit->setText(ds.text(QStringLiteral("会员卡号")));
    IntroducerList->hide();
}

void ThyxxForm::ClearIntroducerClick() { IntroducerEdit->clear(); }

void ThyxxForm::setPhoto(const QString& path)
{
    m_photoPath = path;
    const QPixmap pic = (!path.isEmpty() && QFileInfo::exists(path)) ? QPixmap(path) : QPixmap();
    if (pic.isNull()) {
        Image1->setPixmap(QPixmap());
        Image1->setText(QStringLiteral("（会员照片）"));
    } else {
        Image1->setPixmap(pic.scaled(Image1->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void ThyxxForm::PhotoBrowseClick()
{
    QFileDialog dlg(this, QStringLiteral("选择会员照片"));
    dlg.setObjectName(QStringLiteral("photoFileDialog"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg *.png *.gif *.ico)"));
    dlg.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (qv::ui::runModal(&dlg) != QDialog::Accepted) return;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return;
    setPhoto(files.first());
}

void ThyxxForm::PhotoEnlargeClick()
{
    if (m_photoPath.isEmpty() || !QFileInfo::exists(m_photoPath) || !photoForm->showPicture(m_photoPath))
        qv::ui::showNotice(QStringLiteral("会员照片不存在！"));
}

void ThyxxForm::PhotoClearClick() { setPhoto(QString()); }

void ThyxxForm::Image1DblClick()
{
    if (!m_photoPath.isEmpty()) PhotoEnlargeClick();
    else PhotoBrowseClick();
}

bool ThyxxForm::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == Image1 && ev->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        return true;
    }
    return QvDialog::eventFilter(obj, ev);
}

bool ThyxxForm::cardForDueDates(QString* card)
{
    *card = qv::trimmed(CardEdit->text());
    if (!card->isEmpty()) return true;
    qv::ui::showError(QStringLiteral("会员卡号不能为空！"));
    PageControl1->setCurrentIndex(0);
    CardEdit->setFocus();
    return false;
}

void ThyxxForm::DueAddClick()
{
    QString card;
    if (!cardForDueDates(&card)) return;
    dqtxszForm->prepareAdd(card, qv::DueDateCaller::MemberWindow);
    dqtxszForm->showModal();
}

void ThyxxForm::DueModifyClick()
{
    QString card;
    if (!cardForDueDates(&card)) return;
    qv::DataSet& ds = OstrelDMForm->ADOQ_hydqtx;
    if (!ds.isOpen() || ds.isEmpty()) return;
    dqtxszForm->prepareModify(ds.toInt(QStringLiteral("编号")), card, ds.text(QStringLiteral("事件名称")), ds.date(QStringLiteral("到期时间")),
                              ds.text(QStringLiteral("备注")), qv::DueDateCaller::MemberWindow);
    dqtxszForm->showModal();
}

void ThyxxForm::DueDeleteClick()
{
    qv::DataSet& ds = OstrelDMForm->ADOQ_hydqtx;
    if (!ds.isOpen() || ds.isEmpty()) return;
    if (!qv::ui::confirmDelete()) return;
    try {
        qv::deleteDueDate(mainDb(), ds.toInt(QStringLiteral("编号")));
        ds.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
}

void ThyxxForm::CountAddClick() { jcxfForm->openAdd(); }

void ThyxxForm::CountModifyClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    if (!ds.isOpen() || ds.isEmpty()) return;
    jcxfForm->openModify();
}

void ThyxxForm::CountDeleteClick()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    qv::ui::deleteCurrentRow(ds);
}

void ThyxxForm::BitBtn1Click()
{
    qv::MemberEntry e;
    e.card = CardEdit->text();
    e.name = NameEdit->text();
    e.level = LevelCombo->currentIndex() >= 0 ? LevelCombo->currentText() : QString();
    e.password = PasswordEdit->text();
    e.confirm = ConfirmEdit->text();
    e.mode = ModeCombo->currentIndex() >= 0 ? ModeCombo->currentText() : QString();
    e.points = PointsEdit->text();
    e.discount = DiscountEdit->text();
    e.deposit = DepositEdit->text();
    e.hasExpiry = ExpiryCheck->isChecked();
    e.expiry = ExpiryDate->text();
    e.autoUpgrade = AutoUpgradeCheck->isChecked();
    e.usable = UsableCheck->isChecked();
    e.remark = RemarkEdit->text();
    e.sex = SexCombo->currentText();
    e.birth = BirthDate->text();
    e.occupation = OccupationEdit->text();
    e.mobile = MobileEdit->text();
    e.phone = PhoneEdit->text();
    e.email = EmailEdit->text();
    e.idKind = IdKindCombo->currentText();
    e.idNumber = IdNumberEdit->text();
    e.address = AddressEdit->text();
    e.other = OtherEdit->text();
    e.joined = JoinDate->text();
    e.introducer = IntroducerEdit->text();
    e.photo = m_photoPath;
    try {
        const qv::Check refusal = m_adding ? qv::addMember(mainDb(), e) : qv::modifyMember(mainDb(), e);
        if (refusal) {
            PageControl1->setCurrentIndex(0);
            qv::ui::showRefusal(*refusal, {{qv::memberField::card, CardEdit}, {qv::memberField::name, NameEdit},
                                           {qv::memberField::password, PasswordEdit}, {qv::memberField::level, LevelCombo},
                                           {qv::memberField::mode, ModeCombo}, {qv::memberField::points, PointsEdit},
                                           {qv::memberField::deposit, DepositEdit}, {qv::memberField::expiry, ExpiryDate},
                                           {qv::memberField::birth, BirthDate}, {qv::memberField::joined, JoinDate}});
            return;
        }
        qv::DataSet& list = OstrelDMForm->ADODS_hyxx;
        if (list.isOpen()) list.requery();
        else list.open();
    } catch (const qv::DbError& ex) {
        qv::ui::showError(ex.text());
        return;
    }
    accept();
}

void ThyxxForm::done(int r)
{
    IntroducerList->hide();
    OstrelDMForm->ADODS_jsrxx.close();
    OstrelDMForm->ADODS_jsrxx.clearFilter();
    OstrelDMForm->ADOQ_hydqtx.close();
    OstrelDMForm->ADODS_tmpjccz.close();
    QvDialog::done(r);
}
