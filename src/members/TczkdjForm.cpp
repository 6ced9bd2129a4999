/*
 * Enters or edits one row of 储值卡等级 through the same six boxes, with m_id deciding which of the two
 * a save means. openAdd and openModify set m_id and the boxes before the modal window appears.
 * saveClicked then hands the raw texts and m_id to qv::saveLevel, which may answer with a refusal
 * tied to a box. Only when the save and the requery of the level list both succeed does the window
 * close as accepted.
 */
#include "members/TczkdjForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/levels.h"
#include "widgets/refusal_ui.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TczkdjForm* czkdjForm = nullptr;

TczkdjForm::TczkdjForm(QWidget* parent) : QvDialog(QStringLiteral("储值卡等级设置"), parent)
{
    setObjectName(QStringLiteral("czkdjForm"));
    codeEdit = new QLineEdit(this);
    levelEdit = new QLineEdit(this);
    serviceRateEdit = new QLineEdit(this);
    productRateEdit = new QLineEdit(this);
    lowPointsEdit = new QLineEdit(this);
    highPointsEdit = new QLineEdit(this);
    // The filters act on typing only; the texts still reach saveLevel as strings.
    for (QLineEdit* e : {serviceRateEdit, productRateEdit}) qv::ui::installKeyFilter(e, qv::ui::KeyFilter::Decimal);
    for (QLineEdit* e : {lowPointsEdit, highPointsEdit}) {
        qv::ui::installKeyFilter(e, qv::ui::KeyFilter::Whole);
        e->setFixedWidth(90);
    }
    qv::ui::registerInputMethodField(codeEdit);
    qv::ui::registerInputMethodField(levelEdit);
    auto* buttons = okCancelRow(okButton, cancelButton);

    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(codeEdit, QStringLiteral("会员卡编号："), this), 0, 0);
    g->addWidget(codeEdit, 0, 1, 1, 3);
    g->addWidget(qv::ui::captionFor(levelEdit, QStringLiteral("会员卡级别："), this), 1, 0);
    g->addWidget(levelEdit, 1, 1, 1, 3);
    g->addWidget(qv::ui::captionFor(serviceRateEdit, QStringLiteral("服务类折扣："), this), 2, 0);
    g->addWidget(serviceRateEdit, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("（0.8为八折）"), this), 2, 3);
    g->addWidget(qv::ui::captionFor(productRateEdit, QStringLiteral("产品类折扣："), this), 3, 0);
    g->addWidget(productRateEdit, 3, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("（0.8为八折）"), this), 3, 3);
    g->addWidget(qv::ui::captionFor(lowPointsEdit, QStringLiteral("积分区间："), this), 4, 0);
    g->addWidget(lowPointsEdit, 4, 1);
    auto* to = qv::ui::captionFor(highPointsEdit, QStringLiteral("至"), this);
    g->addWidget(to, 4, 2, Qt::AlignCenter);
    g->addWidget(highPointsEdit, 4, 3);
    g->addLayout(buttons, 5, 0, 1, 4);
    connect(okButton, &QPushButton::clicked, this, &TczkdjForm::saveClicked);
    finishSetup(true);
}

void TczkdjForm::openAdd()
{
    // The window is reused, so the id left by an earlier openModify must go, or the next save
    // would still carry it.
    m_id.reset();
    for (QLineEdit* e : {codeEdit, levelEdit, serviceRateEdit, productRateEdit, lowPointsEdit, highPointsEdit}) e->clear();
    codeEdit->setFocus();
    showModal();
}

void TczkdjForm::openModify(int id)
{
    QVector<QVector<QVariant>> rows;
    try {
        // The values are read by position below, so this column order must be kept: 积分区间（上） goes
        // to lowPointsEdit and 积分区间（下） to highPointsEdit.
        mainDb().query(QStringLiteral("select [会员卡编号],[会员卡等级],[服务折扣],[产品折扣],[积分区间（上）],[积分区间（下）] from [储值卡等级] where [编号]=:bh"),
                       {{QStringLiteral("bh"), id}}, nullptr, &rows);
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    // A level that no longer exists opens no window, and the mode stays what it was.
    if (rows.isEmpty()) return;
    const auto& r = rows.first();
    // Set only after the row has been read, so that a failed query does not switch the mode.
    m_id = id;
    codeEdit->setText(r.value(0).toString());
    levelEdit->setText(r.value(1).toString());
    serviceRateEdit->setText(qv::money2(r.value(2).toDouble()));
    productRateEdit->setText(qv::money2(r.value(3).toDouble()));
    lowPointsEdit->setText(QString::number(r.value(4).toInt()));
    highPointsEdit->setText(QString::number(r.value(5).toInt()));
    codeEdit->setFocus();
    showModal();
}

void TczkdjForm::saveClicked()
{
    // Filled by position, and all six are strings, so a swapped pair would compile without
    // complaint.
    const qv::LevelEntry entry{codeEdit->text(), levelEdit->text(), serviceRateEdit->text(), productRateEdit->text(), lowPointsEdit->text(), highPointsEdit->text()};
    try {
        // A refusal keeps the window open with the typed texts; the list pairs each field key with
        // its box.
        if (auto refusal = qv::saveLevel(mainDb(), entry, m_id)) {
            qv::ui::showRefusal(*refusal, {{qv::levelField::code, codeEdit}, {qv::levelField::name, levelEdit}, {qv::levelField::serviceRate, serviceRateEdit},
                                           {qv::levelField::productRate, productRateEdit}, {qv::levelField::low, lowPointsEdit}, {qv::levelField::high, highPointsEdit}});
            return;
        }
        // Comes after the save, so that the list reads the new or changed row.
        OstrelDMForm->ADODS_czkdj.requery();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
