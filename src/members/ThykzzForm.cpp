/*
 * Moves stored value from one card to another. openFor checks the source card and keeps its number
 * and balance; searchClicked opens a pick list of cards, and targetPicked stores the chosen one in
 * m_target. transferClicked then checks the entry, asks for the source member's password through
 * hymmForm and only after that calls qv::transfer. The pick list's data set is open only around a
 * search, and done closes it as well.
 */
#include "members/ThykzzForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/ThymmForm.h"
#include "members/card_services.h"
#include "members/card_services_ui.h"
#include "members/member_block_ui.h"
#include "members/pick_list_ui.h"
#include "widgets/refusal_ui.h"
#include "widgets/edits.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ThykzzForm* hykzzForm = nullptr;

namespace {
// 会员卡号, 会员姓名, 卡内余额 and 累计消费 of one card.
QGroupBox* cardGroup(const QString& title, const QList<QLineEdit**>& edits, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    const QStringList captions{QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), QStringLiteral("卡内余额："),
                               QStringLiteral("累计消费：")};
    // The layout is created on the box and so belongs to it; edits must follow the order of the
    // four captions.
    qv::ui::addReadOnlyFields(new QGridLayout(box), box, edits, captions, 2, true);
    return box;
}
} // namespace

ThykzzForm::ThykzzForm(QWidget* parent) : QvDialog(QStringLiteral("会员卡转帐"), parent)
{
    setObjectName(QStringLiteral("hykzzForm"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(cardGroup(QStringLiteral("会员卡信息"), {&cardEdit, &nameEdit, &balanceEdit, &consumedEdit}, this));

    auto* search = new QHBoxLayout;
    targetSearchEdit = new QLineEdit(this);
    searchButton = new QPushButton(QStringLiteral("查询"), this);
    // Keeps Enter from pressing 查询 in place of the dialog's own buttons.
    searchButton->setAutoDefault(false);
    search->addWidget(qv::ui::captionFor(targetSearchEdit, QStringLiteral("转入会员卡号："), this));
    search->addWidget(targetSearchEdit, 1);
    search->addWidget(searchButton);
    col->addLayout(search);

    auto* amount = new QHBoxLayout;
    wholeAmountRadio = new QRadioButton(QStringLiteral("全部金额"), this);
    givenAmountRadio = new QRadioButton(QStringLiteral("指定金额"), this);
    amountEdit = new AmountEdit(this);
    amount->addWidget(wholeAmountRadio);
    amount->addWidget(givenAmountRadio);
    amount->addWidget(qv::ui::captionFor(amountEdit, QStringLiteral("转入金额："), this));
    amount->addWidget(amountEdit, 1);
    col->addLayout(amount);

    col->addWidget(cardGroup(QStringLiteral("转入卡信息"), {&targetCardEdit, &targetNameEdit, &targetBalanceEdit, &targetConsumedEdit}, this));

    col->addLayout(okCancelRow(okButton, cancelButton));
    setMinimumWidth(560);

    targetList = new PickList(QStringLiteral("转入会员"), QString(), this);
    // Bound once; the data set itself is opened by searchClicked and closed by targetListClosed.
    targetList->setDataSet(&OstrelDMForm->ADODS_zrhy);

    // Reacts to clicks and to setChecked alike; choosing 指定金额 unchecks this button and so enables
    // the amount box.
    connect(wholeAmountRadio, &QRadioButton::toggled, this, [this](bool on) { amountEdit->setEnabled(!on); });
    connect(searchButton, &QPushButton::clicked, this, &ThykzzForm::searchClicked);
    connect(targetList, &PickList::picked, this, &ThykzzForm::targetPicked);
    // Closing the list without a choice leaves m_target as it was.
    connect(targetList, &PickList::cancelled, this, &ThykzzForm::targetListClosed);
    connect(okButton, &QPushButton::clicked, this, &ThykzzForm::transferClicked);
    finishSetup(false);
}

void ThykzzForm::openFor(const QString& card)
{
    const auto member = qv::ui::startService(qv::startTransfer, card);
    if (!member) return;
    // The number and balance are those read at opening; transferClicked passes both on without
    // reading the card again.
    m_source = member->card;
    m_sourceBalance = member->balance;
    // The window is reused, and a target left from the last transfer must not be carried into this
    // one.
    m_target.clear();
    qv::ui::showCardMember(*member, {.card = cardEdit, .name = nameEdit, .balance = balanceEdit, .consumed = consumedEdit});
    targetSearchEdit->clear();
    wholeAmountRadio->setChecked(true);
    // setChecked emits toggled only on a change, so the box is disabled here directly instead of
    // relying on the signal.
    amountEdit->setEnabled(false);
    amountEdit->setText(QStringLiteral("0"));
    for (QLineEdit* e : {targetCardEdit, targetNameEdit, targetBalanceEdit, targetConsumedEdit}) e->clear();
    targetList->hide();
    targetSearchEdit->setFocus();
    showModal();
}

void ThykzzForm::searchClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_zrhy;
    // If the data set cannot be reopened, no list is shown.
    if (!qv::ui::reopenUnfiltered(ds)) return;
    const QString text = qv::trimmed(targetSearchEdit->text());
    // Matches any part of the number: "12" finds both 8012 and 1203. With an empty box the list
    // stays unfiltered.
    if (!text.isEmpty()) ds.setFilter(qv::RowFilter::contains(QStringLiteral("会员卡号"), text));
    targetList->showOverParent();
}

void ThykzzForm::targetPicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_zrhy;
    if (!ds.isOpen() || ds.isEmpty()) return;
    // Copied out first, because targetListClosed closes the data set this row belongs to.
    const QString card = ds.text(QStringLiteral("会员卡号"));
    std::optional<qv::CardMember> m;
    try {
        m = qv::readCardMember(mainDb(), card);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // The card is read afresh, since it may have gone since the list was loaded; in that case the
    // earlier target and its boxes stay, and the list still closes.
    if (m) {
        m_target = m->card;
        qv::ui::showCardMember(*m, {.card = targetCardEdit, .name = targetNameEdit, .balance = targetBalanceEdit, .consumed = targetConsumedEdit});
    }
    targetListClosed();
    targetSearchEdit->clear();
    targetSearchEdit->setFocus();
}

// Serves a pick, a cancel and the closing of the window, so it may run when no list was ever
// opened. The filter is dropped so that it does not outlive the search.
void ThykzzForm::targetListClosed()
{
    targetList->hide();
    OstrelDMForm->ADODS_zrhy.clearFilter();
    OstrelDMForm->ADODS_zrhy.close();
}

void ThykzzForm::transferClicked()
{
    qv::TransferEntry e;
    e.source = m_source;
    e.sourceBalance = m_sourceBalance;
    // The amount text is passed in either case; this flag tells whether the whole balance is
    // meant.
    e.wholeBalance = wholeAmountRadio->isChecked();
    e.amount = amountEdit->text();
    e.target = m_target;
    // Checked before the password, so that the member is not asked for it over an entry that would
    // be refused anyway.
    if (const qv::Check c = qv::checkTransfer(e)) {
        qv::ui::showRefusal(*c, {{qv::transferField::amount, amountEdit}, {qv::transferField::search, searchButton}});
        return;
    }
    // The answer is also false when the password window is cancelled, so that leads to the same
    // notice.
    if (!hymmForm->verify(m_source, nameEdit->text())) {
        qv::ui::showNotice(QStringLiteral("会员密码不正确，无法正常转帐！"));
        return;
    }
    try {
        const qv::TransferOutcome moved = qv::transfer(mainDb(), e);
        // The transfer can still refuse after checkTransfer has passed, so its refusal is shown at
        // the same boxes.
        if (moved.refusal) {
            qv::ui::showRefusal(*moved.refusal, {{qv::transferField::amount, amountEdit}, {qv::transferField::search, searchButton}});
            return;
        }
        if (!moved) return;
        if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
    } catch (const qv::DbError& err) {
        qv::ui::showError(err.text());
        return;
    }
    qv::ui::showSuccess(QStringLiteral("会员转帐成功！"));
    accept();
}

// Runs on accept and reject alike, so the pick list's data set does not stay open behind a closed
// window.
void ThykzzForm::done(int r)
{
    targetListClosed();
    QvDialog::done(r);
}
