/*
 * Takes a member's return from the first prepared window to the booked bill. startReturn opens a
 * return through the settlement code, fills the fields from its answer and shows the window
 * modally; from then on the search panel reports totals, which are copied into the amount field.
 * okClicked hands the member's data and the field texts to bookReturn and writes the resulting
 * points and balance back to the shared current member. Both accept and reject end in done, which
 * closes the work table, so each showing has to begin with startReturn.
 */
#include "checkout/ThythForm.h"

#include "checkout/cashier_front_page.h"
#include "checkout/current_member.h"
#include "checkout/goods_search_panel_ui.h"
#include "checkout/returns.h"
#include "checkout/settlement.h"
#include "data/OstrelDM.h"
#include "data/values.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"
#include "widgets/refusal_ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ThythForm* hythForm = nullptr;

using namespace qv::bill;

ThythForm::ThythForm(QWidget* parent) : QvDialog(QStringLiteral("会员退货"), parent)
{
    setObjectName(QStringLiteral("hythForm"));
    auto* col = new QVBoxLayout(this);
    member = new BillMemberGroup(QStringLiteral("会员等级："), this);
    col->addWidget(member);
    // No goods browser here: goods come back only through the search panel.
    lines = new GoodsSearchPanel(QStringLiteral("添加详细退货项目"), QStringLiteral("退货商品"), QStringLiteral("消费数目"), false, this);
    col->addWidget(lines, 1);

    auto* amount = new QGroupBox(QStringLiteral("退货金额"), this);
    auto* ag = new QGridLayout(amount);
    // The second argument lets this field take a minus sign; the points base below is built
    // without it.
    amountEdit = new AmountEdit(amount, true);
    QFont big = amountEdit->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    amountEdit->setFont(big);
    amountEdit->setMinimumWidth(140);
    ag->addWidget(qv::ui::captionFor(amountEdit, QStringLiteral("此次退货金额共计："), amount), 0, 0, Qt::AlignRight);
    ag->addWidget(amountEdit, 0, 1);
    ag->addWidget(new QLabel(QStringLiteral("元"), amount), 0, 2);
    auto* baseRow = new QHBoxLayout;
    pointsBaseEdit = new AmountEdit(amount);
    pointsBaseEdit->setMaximumWidth(80);
    pointsBaseEdit->setAccessibleName(QStringLiteral("积分基数"));
    baseRow->addWidget(new QLabel(QStringLiteral("退货"), amount));
    baseRow->addWidget(pointsBaseEdit);
    baseRow->addWidget(new QLabel(QStringLiteral("元积一分"), amount));
    baseRow->addStretch();
    ag->addLayout(baseRow, 0, 3);
    noteEdit = new QLineEdit(amount);
    qv::ui::registerInputMethodField(noteEdit);
    ag->addWidget(qv::ui::captionFor(noteEdit, QStringLiteral("消费备注："), amount), 1, 0, Qt::AlignRight);
    ag->addWidget(noteEdit, 1, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton = new QPushButton(QStringLiteral("确定"), amount);
    exitButton = new QPushButton(QStringLiteral("退出"), amount);
    for (QPushButton* b : {okButton, exitButton}) {
        // Inside a QDialog a push button is autoDefault unless told otherwise, and Enter in a line
        // edit would then press one of these two.
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    ag->addLayout(buttons, 2, 0, 1, 4);
    ag->setColumnStretch(3, 1);
    col->addWidget(amount);

    // A total reported by the panel replaces whatever stands in the amount field, including a
    // figure typed there by hand.
    connect(lines, &GoodsSearchPanel::totalChanged, this, [this](double total) { amountEdit->setAmount(total); });
    connect(okButton, &QPushButton::clicked, this, &ThythForm::okClicked);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // As in the bill window: Enter in a field never books the return, F9 does.
    qv::ui::pressOnKey(okButton, QKeySequence(Qt::Key_F9));
    okButton->setToolTip(QStringLiteral("确定退货（F9）"));
    exitButton->setToolTip(QStringLiteral("退出（Esc），不保存本单"));
    lines->goodsEdit->setToolTip(QStringLiteral("输入或扫描商品编码后按回车：编码相符的商品直接加入，数量为1；否则打开商品列表"));
    finishSetup(false);
}

// Asks only while the window is visible and the work table holds lines, so an empty return closes
// without a question. accept does not pass through here, so a booked return is not asked about
// either.
void ThythForm::reject()
{
    const qv::DataSet& work = OstrelDMForm->ADODS_tmpxfsp;
    if (isVisible() && work.isOpen() && !work.isEmpty() && !qv::ui::askOkCancel(QStringLiteral("本单退货尚未确定，确定放弃本单吗？")))
        return;
    QvDialog::reject();
}

void ThythForm::keyPressEvent(QKeyEvent* e)
{
    // The search panel gets Escape first. When it reports the key as used, the window stays open;
    // otherwise the dialog's normal handling leads to reject.
    if (e->key() == Qt::Key_Escape && lines->escapePressed()) return;
    QvDialog::keyPressEvent(e);
}

void ThythForm::done(int r)
{
    lines->hidePanel();
    // The table may be closed only at this point: reject has to look at its lines before it lets
    // the window go.
    OstrelDMForm->ADODS_tmpxfsp.close();
    QvDialog::done(r);
}

void ThythForm::startReturn()
{
    const qv::CurrentMember& m = qv::currentMember();
    if (!qv::ui::currentMemberConfirmed(QStringLiteral("不能进行会员退货，请选择会员！"))) return;
    // Starting the return and filling the window share one try block, so a DbError from any of
    // these steps ends before showModal and no half-prepared window appears.
    try {
        const ReturnStart s = qv::bill::startReturn(mainDb(), m.level());
        m_billNo = s.billNo;
        lines->setRates(s.rates);
        noteEdit->clear();
        amountEdit->setAmount(0);
        pointsBaseEdit->setText(qv::shortNumber(s.pointsBase));
        member->showCurrentMember(s.rates.product);
        lines->reset(0, true);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    lines->goodsEdit->setFocus();
    showModal();
}

void ThythForm::okClicked()
{
    qv::CurrentMember& m = qv::currentMember();
    ReturnBooking b;
    try {
        // The amount and points base go over as typed; bookReturn judges them and answers with a
        // refusal or a result, so the refusal must be tested before done is read.
        b = bookReturn(mainDb(), {m.card(), m.name(), m.mode(), member->levelLabel->text(), amountEdit->text(), pointsBaseEdit->text(),
                                  noteEdit->text()});
    } catch (const qv::DbError& e) {
        // Rolled back as a whole: the window stays open with its lines for another try.
        qv::ui::showError(e.text());
        return;
    }
    if (b.refusal) {
        qv::ui::showRefusal(*b.refusal, {{billField::amount, amountEdit}, {billField::pointsBase, pointsBaseEdit}});
        return;
    }
    // Replaces the number given at the start, so that billNo() names the bill as booked.
    m_billNo = b.done->billNo;
    // m refers to the shared current member, so other windows see the new points and balance from
    // here on.
    m.setPoints(b.done->memberPoints);
    m.setBalance(b.done->balance);
    if (cashierFront) cashierFront->reloadAfterBill();
    accept();
}
