/*
 * Edits one event reminder of a member: status, kind of repetition, its moment, the content and
 * the contact result. prepareAdd, prepareAddFor and prepareChange each reset the fields and then
 * set m_adding, m_id and m_caller, which saveClicked uses to build the entry and to choose the
 * list to refresh. The kind, numbered 1 to 5, selects the page of date fields; prepareChange fills
 * that page from a stored reminder and moment() reads it back. Members are picked from the shared
 * data set ADODS_txhy, and the cashier front opens the window through two callbacks set in the
 * constructor.
 */
#include "reminders/TtxnrForm.h"

#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/values.h"
#include "members/pick_list_ui.h"
#include "reminders/event_reminders_page.h"
#include "widgets/data_grid.h"
#include "widgets/edits.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TtxnrForm* txnrForm = nullptr;

namespace {
// Gives "01", "02" and so on up to last, so an item's index is its number minus one. reset,
// prepareChange and moment() all count on that.
QStringList twoDigitList(int last)
{
    QStringList l;
    for (int i = 1; i <= last; ++i) l << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return l;
}

// In the order of the kinds: the title of kind k is at index k - 1.
const QStringList& groupTitles()
{
    static const QStringList t{QStringLiteral("一次性提醒"), QStringLiteral("每周提醒"), QStringLiteral("每月提醒"), QStringLiteral("每年提醒"),
                               QStringLiteral("生日提醒")};
    return t;
}

QLabel* valueLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setMinimumWidth(140);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}
} // namespace

TtxnrForm::TtxnrForm(QWidget* parent) : QvDialog(QStringLiteral("添加提醒内容"), parent)
{
    setObjectName(QStringLiteral("txnrForm"));
    auto* col = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    searchEdit = new QLineEdit(this);
    qv::ui::registerInputMethodField(searchEdit);
    searchButton = new QPushButton(QStringLiteral("查询"), this);
    searchButton->setAutoDefault(false);
    // Kept as a member because setMemberSearch hides it along with the field and the button.
    m_searchCaption = qv::ui::captionFor(searchEdit, QStringLiteral("请输入会员卡号或姓名："), this);
    search->addWidget(m_searchCaption);
    search->addWidget(searchEdit, 1);
    search->addWidget(searchButton);
    col->addLayout(search);

    auto* g = new QGridLayout;
    cardValue = valueLabel(this);
    nameValue = valueLabel(this);
    statusCombo = new QComboBox(this);
    // The order of the items matters here and for kindCombo below: prepareChange selects number n
    // at index n - 1, and moment() takes the kind as index + 1.
    statusCombo->addItems(qv::eventStatusTexts());
    kindCombo = new QComboBox(this);
    kindCombo->addItems(qv::eventMethodTexts());
    g->addWidget(qv::ui::captionFor(cardValue, QStringLiteral("会员卡号："), this), 0, 0);
    g->addWidget(cardValue, 0, 1);
    g->addWidget(qv::ui::captionFor(nameValue, QStringLiteral("会员姓名："), this), 0, 2);
    g->addWidget(nameValue, 0, 3);
    g->addWidget(qv::ui::captionFor(statusCombo, QStringLiteral("提醒状态："), this), 1, 0);
    g->addWidget(statusCombo, 1, 1);
    g->addWidget(qv::ui::captionFor(kindCombo, QStringLiteral("提醒方式："), this), 1, 2);
    g->addWidget(kindCombo, 1, 3);
    col->addLayout(g);

    momentGroup = new QGroupBox(groupTitles().first(), this);
    auto* gl = new QVBoxLayout(momentGroup);
    // The order in which pages are added fixes their index: one-off 0, weekly 1, monthly 2, yearly
    // 3. showKind works the index out from the kind, so a page inserted between these would shift
    // the rest.
    momentPages = new QStackedWidget(momentGroup);
    // One-off (and a birthday's date).
    auto* oneOff = new QWidget(momentPages);
    auto* ol = new QHBoxLayout(oneOff);
    dateEdit = new DateEdit(oneOff);
    ol->addWidget(qv::ui::captionFor(dateEdit, QStringLiteral("提醒时间："), oneOff));
    ol->addWidget(dateEdit);
    ol->addWidget(new QLabel(QStringLiteral("日提醒会员"), oneOff));
    ol->addStretch();
    momentPages->addWidget(oneOff);
    // Weekly.
    auto* weekly = new QWidget(momentPages);
    auto* wl = new QHBoxLayout(weekly);
    const QStringList days{QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"), QStringLiteral("星期四"),
                           QStringLiteral("星期五"), QStringLiteral("星期六"), QStringLiteral("星期日")};
    // Index 0 is Monday. moment() and prepareChange copy these boxes to and from
    // EventMoment::weekdays index by index, so the order must stay the same.
    for (int i = 0; i < 7; ++i) {
        weekdayChecks[i] = new QCheckBox(days[i], weekly);
        wl->addWidget(weekdayChecks[i]);
    }
    momentPages->addWidget(weekly);
    // Monthly.
    auto* monthly = new QWidget(momentPages);
    auto* ml = new QHBoxLayout(monthly);
    monthDayCombo = new QComboBox(monthly);
    monthDayCombo->addItems(twoDigitList(31));
    ml->addWidget(qv::ui::captionFor(monthDayCombo, QStringLiteral("每月的"), monthly));
    ml->addWidget(monthDayCombo);
    ml->addWidget(new QLabel(QStringLiteral("号提醒会员"), monthly));
    ml->addStretch();
    momentPages->addWidget(monthly);
    // Yearly.
    auto* yearly = new QWidget(momentPages);
    auto* yl = new QHBoxLayout(yearly);
    monthCombo = new QComboBox(yearly);
    monthCombo->addItems(twoDigitList(12));
    yearDayCombo = new QComboBox(yearly);
    yearDayCombo->addItems(twoDigitList(31));
    // This box has no caption of its own in front of it, so it is named explicitly.
    yearDayCombo->setAccessibleName(QStringLiteral("号提醒会员"));
    yl->addWidget(qv::ui::captionFor(monthCombo, QStringLiteral("每年的"), yearly));
    yl->addWidget(monthCombo);
    yl->addWidget(new QLabel(QStringLiteral("月"), yearly));
    yl->addWidget(yearDayCombo);
    yl->addWidget(new QLabel(QStringLiteral("号提醒会员"), yearly));
    yl->addStretch();
    momentPages->addWidget(yearly);
    gl->addWidget(momentPages);
    col->addWidget(momentGroup);

    auto* texts = new QGridLayout;
    contentEdit = new QLineEdit(this);
    resultEdit = new QLineEdit(this);
    qv::ui::registerInputMethodField(contentEdit);
    qv::ui::registerInputMethodField(resultEdit);
    texts->addWidget(qv::ui::captionFor(contentEdit, QStringLiteral("提醒内容："), this), 0, 0);
    texts->addWidget(contentEdit, 0, 1);
    texts->addWidget(qv::ui::captionFor(resultEdit, QStringLiteral("联系结果："), this), 1, 0);
    texts->addWidget(resultEdit, 1, 1);
    col->addLayout(texts);
    col->addLayout(okCancelRow(saveButton, quitButton, QStringLiteral("保存"), QStringLiteral("退出")));

    memberList = new PickList(QStringLiteral("会员列表"), QString(), this);
    memberList->setDataSet(&OstrelDMForm->ADODS_txhy);

    setMinimumWidth(560);
    // activated comes only from the user's own choice, not from setCurrentIndex. reset and
    // prepareChange can therefore set the kind without running kindChosen, and they call showKind
    // themselves. With currentIndexChanged, loading a birthday reminder would bring up the notice
    // and turn it into a yearly one.
    connect(kindCombo, &QComboBox::activated, this, &TtxnrForm::kindChosen);
    connect(searchButton, &QPushButton::clicked, this, &TtxnrForm::searchClicked);
    connect(memberList, &PickList::picked, this, &TtxnrForm::memberPicked);
    connect(memberList, &PickList::cancelled, this, &TtxnrForm::memberCancelled);
    connect(saveButton, &QPushButton::clicked, this, &TtxnrForm::saveClicked);
    finishSetup(true);

    // The cashier front's 事件提醒 buttons open this window for its member.
    if (cashierFront) {
        cashierFront->addEventReminder = [this](const QString& card) {
            prepareAddFor(card, qv::currentMember().name());
            showModal();
        };
        cashierFront->modifyEventReminder = [this](int id) {
            // prepareChange returns false when the reminder could not be loaded; the window then
            // stays closed.
            if (prepareChange(id, qv::ReminderCaller::CashierFront)) showModal();
        };
    }
}

// Both callbacks captured this, so they are cleared before the object goes and the cashier front
// cannot call into a destroyed window.
TtxnrForm::~TtxnrForm()
{
    if (cashierFront) {
        cashierFront->addEventReminder = nullptr;
        cashierFront->modifyEventReminder = nullptr;
    }
}

void TtxnrForm::reset(const QDate& today)
{
    searchEdit->clear();
    contentEdit->clear();
    resultEdit->clear();
    statusCombo->setCurrentIndex(0);
    kindCombo->setCurrentIndex(0);
    // Indexes start at 0: on 17 March the day boxes go to index 16, shown as "17", and the month
    // box to index 2, shown as "03".
    monthDayCombo->setCurrentIndex(today.day() - 1);
    yearDayCombo->setCurrentIndex(today.day() - 1);
    monthCombo->setCurrentIndex(today.month() - 1);
    dateEdit->setDate(today);
    for (QCheckBox* c : weekdayChecks) c->setChecked(false);
    m_card.clear();
    m_name.clear();
    // Otherwise the stored moment of a birthday reminder opened earlier would go out with the next
    // save.
    m_keptFormat.clear();
    m_keptTime.clear();
    cardValue->clear();
    nameValue->clear();
    closeMemberList();
    // Needed because setting kindCombo above does not switch the page. It also enables the kind
    // and the date again after a birthday reminder had locked them.
    showKind(1);
}

// Off when the cashier front opens the window, since the member is then already given. saveClicked
// checks whether searchEdit is visible before naming it as the field of a refusal.
void TtxnrForm::setMemberSearch(bool on)
{
    searchEdit->setVisible(on);
    searchEdit->setEnabled(on);
    searchButton->setVisible(on);
    searchButton->setEnabled(on);
    m_searchCaption->setVisible(on);
}

// No member is set yet: m_card and m_name stay empty until memberPicked fills them.
void TtxnrForm::prepareAdd(qv::EventListMode mode)
{
    reset(qv::today());
    setMemberSearch(true);
    m_adding = true;
    m_id = 0;
    m_mode = mode;
    m_caller = qv::ReminderCaller::EventPage;
}

void TtxnrForm::prepareAddFor(const QString& card, const QString& name)
{
    reset(qv::today());
    setMemberSearch(false);
    m_card = card;
    m_name = name;
    cardValue->setText(card);
    nameValue->setText(name);
    m_adding = true;
    m_id = 0;
    m_caller = qv::ReminderCaller::CashierFront;
}

// Loads the row before touching a field, so a false result leaves the form as it was. A database
// error is shown; a row that no longer exists gives false without a message.
bool TtxnrForm::prepareChange(int id, qv::ReminderCaller caller, qv::EventListMode mode)
{
    std::optional<qv::EventRow> row;
    try {
        row = qv::loadEventReminder(mainDb(), id);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
    if (!row) return false;
    const QDate today = qv::today();
    reset(today);
    setMemberSearch(caller == qv::ReminderCaller::EventPage);
    contentEdit->setText(row->content);
    resultEdit->setText(row->result);
    const int status = qv::eventKindOf(row->status);
    // A number outside the range leaves the first item, which reset selected. The kind below is
    // treated the same way, and showKind limits it to 1 to 5 by itself.
    if (status >= 1 && status <= 2) statusCombo->setCurrentIndex(status - 1);
    const int kind = qv::eventKindOf(row->method);
    if (kind >= 1 && kind <= 5) kindCombo->setCurrentIndex(kind - 1);
    m_card = row->card;
    m_name = row->name;
    cardValue->setText(m_card);
    nameValue->setText(m_name);

    const qv::EventMoment m = qv::readMoment(row->method, row->format, row->time, today);
    showKind(kind);
    switch (kind) {
    case 1: dateEdit->setDate(m.date); break;
    case 2:
        for (int i = 0; i < 7; ++i) weekdayChecks[i]->setChecked(m.weekdays[size_t(i)]);
        break;
    // Day 5 becomes index 4, and moment() adds the one back. Day 0 would give index -1, no
    // selection, which moment() reads back as 0.
    case 3: monthDayCombo->setCurrentIndex(m.day - 1); break;
    case 4:
        monthCombo->setCurrentIndex(m.month - 1);
        yearDayCombo->setCurrentIndex(m.day - 1);
        break;
    case 5:
        dateEdit->setDate(m.date);  // empty without a birth date
        // The date of a birthday reminder is locked in this window, so its stored format and time
        // are kept and handed to saveEventReminder as they were read. For the other kinds both
        // stay empty.
        m_keptFormat = row->format;
        m_keptTime = row->time;
        break;
    default: break;
    }
    m_adding = false;
    m_id = id;
    m_mode = mode;
    m_caller = caller;
    return true;
}

// Kind 3 gives title 2 and page 2. Kind 5 gives title 4 but page 0, as a birthday borrows the
// one-off date field, and it locks both that field and the kind. A kind of 0 is shown as 1.
void TtxnrForm::showKind(int kind)
{
    const bool birthday = kind == 5;
    momentGroup->setTitle(groupTitles().value(qBound(1, kind, 5) - 1));
    momentPages->setCurrentIndex(birthday ? 0 : qBound(1, kind, 4) - 1);
    kindCombo->setEnabled(!birthday);
    dateEdit->setEnabled(!birthday);
}

void TtxnrForm::kindChosen(int index)
{
    // Index 4 is the birthday, which cannot be chosen here: after the notice the choice falls back
    // to yearly. Setting the combo box does not call this method again, so index is corrected by
    // hand for showKind below.
    if (index == 4) {
        qv::ui::showNotice(qv::kBirthdayByMemberWindow);
        kindCombo->setCurrentIndex(3);
        index = 3;
    }
    showKind(index + 1);
}

void TtxnrForm::searchClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_txhy;
    if (!qv::ui::reopenUnfiltered(ds)) return;
    const QString text = qv::trimmed(searchEdit->text());
    // An empty search leaves the data set unfiltered, so the list offers all its rows.
    if (!text.isEmpty()) ds.setFilter(qv::RowFilter::cardOrName(text));
    memberList->showOverParent();
}

void TtxnrForm::memberPicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_txhy;
    if (!ds.isOpen() || ds.isEmpty()) return;
    // Both values are read before closeMemberList closes the data set they come from. With no row
    // to pick, the return above leaves the list open.
    m_card = ds.text(QStringLiteral("会员卡号"));
    m_name = ds.text(QStringLiteral("会员姓名"));
    cardValue->setText(m_card);
    nameValue->setText(m_name);
    closeMemberList();
}

void TtxnrForm::memberCancelled() { closeMemberList(); }

void TtxnrForm::closeMemberList()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_txhy;
    // The filter goes along with the list, so a search made here does not stay on the shared data
    // set. reset and done come through here as well, whether or not a search was made.
    ds.clearFilter();
    ds.close();
    memberList->hide();
}

// Fills every field whatever the kind, including those on pages that are not showing; kind tells
// which of them count. An empty date field gives an invalid QDate.
qv::EventMoment TtxnrForm::moment() const
{
    qv::EventMoment m;
    m.kind = kindCombo->currentIndex() + 1;
    m.date = dateEdit->date().value_or(QDate());
    for (int i = 0; i < 7; ++i) m.weekdays[size_t(i)] = weekdayChecks[i]->isChecked();
    // The monthly and yearly pages have separate day boxes. For kind 4 with month index 1 and day
    // index 27 the result is month 2, day 28; the monthly box is then ignored.
    m.day = (m.kind == 4 ? yearDayCombo : monthDayCombo)->currentIndex() + 1;
    m.month = monthCombo->currentIndex() + 1;
    return m;
}

void TtxnrForm::saveClicked()
{
    qv::EventEntry e;
    e.adding = m_adding;
    e.id = m_id;
    e.card = m_card;
    e.name = m_name;
    e.status = statusCombo->currentText();
    e.method = kindCombo->currentText();
    e.moment = moment();
    e.keptFormat = m_keptFormat;
    e.keptTime = m_keptTime;
    e.content = contentEdit->text();
    e.result = resultEdit->text();
    qv::Check r;
    try {
        r = qv::saveEventReminder(mainDb(), e);
    } catch (const qv::DbError& err) {
        qv::ui::showError(err.text());
        return;
    }
    if (r) {
        // A refusal about the member points at the search field only while that is visible; opened
        // from the cashier front, the window has no member field to go to. The window stays open
        // for a correction.
        qv::ui::showRefusal(*r, {{qv::eventField::member, searchEdit->isVisible() ? searchEdit : nullptr},
                                 {qv::eventField::method, kindCombo},
                                 {qv::eventField::date, dateEdit}});
        return;
    }
    // Reached only after a successful save. The list of whoever opened the window is reloaded,
    // provided that page exists.
    if (m_caller == qv::ReminderCaller::EventPage) {
        if (eventRemindersPage) eventRemindersPage->refreshList();
    } else if (cashierFront) {
        cashierFront->reloadReminders();
    }
    accept();
}

void TtxnrForm::done(int r)
{
    // Leaving the window while the member list is still open must also close the list and release
    // ADODS_txhy with its filter.
    closeMemberList();
    QvDialog::done(r);
}
