/*
 * Collects new count items for one member in a work table and saves them together. openFor loads
 * the member's present items, empties the work table and runs the window; its result is true only
 * when saveClicked has accepted. In between, adding and modifying go through jcxfForm, while
 * deleting acts on the work table's current row. Both grids show data sets that belong to
 * OstrelDMForm, which openFor opens and done closes.
 */
#include "members/ThyjcczForm.h"

#include "data/OstrelDM.h"
#include "members/TjcxfForm.h"
#include "members/card_services.h"
#include "members/member_records.h"
#include "members/recharge.h"
#include "widgets/data_grid.h"
#include "widgets/list_actions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

ThyjcczForm* hyjcczForm = nullptr;

ThyjcczForm::ThyjcczForm(QWidget* parent) : QvDialog(QStringLiteral("会员计次充值"), parent)
{
    setObjectName(QStringLiteral("hyjcczForm"));
    auto* col = new QVBoxLayout(this);
    pagesTab = new QTabWidget(this);
    col->addWidget(pagesTab);

    auto* first = new QWidget(pagesTab);
    auto* fl = new QVBoxLayout(first);
    auto* labels = new QHBoxLayout;
    // Addresses of the members, so that the loop can create and store each box; the order must
    // follow captions.
    QLineEdit** shown[] = {&cardEdit, &nameEdit, &modeEdit};
    const QStringList captions{QStringLiteral("会员卡号："), QStringLiteral("会员姓名："), QStringLiteral("优惠方式：")};
    for (int i = 0; i < 3; ++i) {
        *shown[i] = new QLineEdit(first);
        (*shown[i])->setReadOnly(true);
        labels->addWidget(qv::ui::captionFor(*shown[i], captions[i], first));
        labels->addWidget(*shown[i], 1);
    }
    fl->addLayout(labels);
    fl->addWidget(new QLabel(QStringLiteral("该会员已经存在的计次项目"), first));
    itemsGrid = new DataGrid(first);
    itemsGrid->setAccessibleName(QStringLiteral("该会员已经存在的计次项目"));
    // Bound once here; the rows come later, when openFor opens the data set for a card.
    itemsGrid->setDataSet(&OstrelDMForm->ADOQ_hyjcxx);
    itemsGrid->setTitlesCentred(true);
    itemsGrid->horizontalHeader()->setStretchLastSection(true);
    fl->addWidget(itemsGrid, 1);
    newItemsButton = new QPushButton(QStringLiteral("添加新的计次项目"), first);
    // Buttons in a dialog are auto-default in Qt; this keeps Enter from pressing it by accident.
    newItemsButton->setAutoDefault(false);
    auto* fb = new QHBoxLayout;
    fb->addStretch();
    fb->addWidget(newItemsButton);
    fl->addLayout(fb);
    pagesTab->addTab(first, QStringLiteral("该会员计次消费情况"));

    auto* second = new QWidget(pagesTab);
    auto* sl = new QVBoxLayout(second);
    auto* sb = new QHBoxLayout;
    QPushButton** buttons[] = {&addButton, &modifyButton, &deleteButton, &saveButton};
    const QStringList bcaptions{QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("保存")};
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = new QPushButton(bcaptions[i], second);
        (*buttons[i])->setAutoDefault(false);
        sb->addWidget(*buttons[i]);
    }
    sb->addStretch();
    sl->addLayout(sb);
    newItemsGrid = new DataGrid(second);
    newItemsGrid->setAccessibleName(QStringLiteral("添加新的计次项目"));
    newItemsGrid->setDataSet(&OstrelDMForm->ADODS_tmpjccz);
    newItemsGrid->setTitlesCentred(true);
    newItemsGrid->horizontalHeader()->setStretchLastSection(true);
    sl->addWidget(newItemsGrid, 1);
    pagesTab->addTab(second, QStringLiteral("添加新的计次项目"));
    setMinimumSize(640, 400);

    // Only turns to the second tab; no item is added until 添加 is used there.
    connect(newItemsButton, &QPushButton::clicked, this, [this] { pagesTab->setCurrentIndex(1); });
    connect(addButton, &QPushButton::clicked, this, &ThyjcczForm::addClicked);
    connect(modifyButton, &QPushButton::clicked, this, &ThyjcczForm::modifyClicked);
    connect(newItemsGrid, &DataGrid::rowDoubleClicked, this, &ThyjcczForm::modifyClicked);
    connect(deleteButton, &QPushButton::clicked, this, &ThyjcczForm::deleteClicked);
    connect(saveButton, &QPushButton::clicked, this, &ThyjcczForm::saveClicked);
    finishSetup(false);
}

bool ThyjcczForm::openFor(const QString& card)
{
    try {
        const auto m = qv::readCardMember(mainDb(), card);
        // An unknown card gives the same false as a cancelled window, without a message.
        if (!m) return false;
        m_card = m->card;
        cardEdit->setText(m->card);
        nameEdit->setText(m->name);
        modeEdit->setText(m->mode);
        qv::DataSet& items = OstrelDMForm->ADOQ_hyjcxx;
        // Closed before the parameter changes and opened after it, so that the query runs for this
        // card and the grid does not keep the previous member's rows.
        items.close();
        items.setParam(QStringLiteral("hykh"), m_card);
        items.open();
        // The work table is emptied while its data set is closed, so that the grid opens on no
        // rows. Items left from an earlier, unsaved session would otherwise be there to be saved
        // for this member.
        OstrelDMForm->ADODS_tmpjccz.close();
        qv::clearWorkCountItems(mainDb());
        OstrelDMForm->ADODS_tmpjccz.open();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return false;
    }
    pagesTab->setCurrentIndex(0);
    return showModal() == QDialog::Accepted;
}

void ThyjcczForm::addClicked() { jcxfForm->openAdd(); }

void ThyjcczForm::modifyClicked()
{
    const qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    // openModify is given no row, so there must be a current one before it is called.
    if (!ds.isOpen() || ds.isEmpty()) return;
    jcxfForm->openModify();
}

void ThyjcczForm::deleteClicked()
{
    qv::DataSet& ds = OstrelDMForm->ADODS_tmpjccz;
    qv::ui::deleteCurrentRow(ds);
}

void ThyjcczForm::saveClicked()
{
    if (!qv::ui::askOkCancel(QStringLiteral("确定保存新添加的计次项目？"))) return;
    try {
        // A false result leaves the window open with the entered items, so that they can be
        // corrected or saved again.
        if (!qv::saveCountRecharge(mainDb(), m_card)) return;
        // The member list may not be open at this moment, and is read again only if it is.
        if (OstrelDMForm->ADODS_hyxx.isOpen()) OstrelDMForm->ADODS_hyxx.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // Ends the modal loop with Accepted, which openFor turns into true.
    accept();
}

// Accepting and rejecting both pass through done in Qt, so the two data sets are closed however
// the window ends.
void ThyjcczForm::done(int r)
{
    OstrelDMForm->ADOQ_hyjcxx.close();
    OstrelDMForm->ADODS_tmpjccz.close();
    QvDialog::done(r);
}
