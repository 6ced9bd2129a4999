/*
 * Edits one entry of the redemption goods catalogue. One of the two prepare methods has to run
 * before the dialog is shown: it fills the boxes and sets the mode and row id that OK later passes
 * on. OK sends the raw texts to the saving rule, which checks them, and closes the dialog only
 * after the catalogue list has been queried again.
 */
#include "points/TdhspForm.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "points/redemption_catalogue.h"
#include "widgets/input_conventions.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TdhspForm* dhspForm = nullptr;

TdhspForm::TdhspForm(QWidget* parent) : QvDialog(QStringLiteral("兑换商品设置"), parent)
{
    setObjectName(QStringLiteral("dhspForm"));
    codeEdit = new QLineEdit(this);
    nameEdit = new QLineEdit(this);
    stockEdit = new QLineEdit(this);
    pointsEdit = new QLineEdit(this);
    nameEdit->setMinimumWidth(200);
    qv::ui::installKeyFilter(stockEdit, qv::ui::KeyFilter::Whole);
    qv::ui::installKeyFilter(pointsEdit, qv::ui::KeyFilter::Whole);
    auto* g = new QGridLayout(this);
    const QStringList captions{QStringLiteral("商品编号："), QStringLiteral("商品名称："), QStringLiteral("库存数量："), QStringLiteral("兑换积分：")};
    // Captions and boxes are paired by index, so both lists must keep the same order. They fill
    // grid rows 0 to 3, and the buttons take row 4; a further box would have to move the buttons
    // down.
    QLineEdit* edits[] = {codeEdit, nameEdit, stockEdit, pointsEdit};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(qv::ui::captionFor(edits[i], captions[i], this), i, 0);
        g->addWidget(edits[i], i, 1);
    }
    g->addLayout(okCancelRow(okButton, cancelButton), 4, 0, 1, 2);
    qv::ui::registerInputMethodField(nameEdit);
    connect(okButton, &QPushButton::clicked, this, &TdhspForm::okClicked);
    finishSetup(true);
}

void TdhspForm::prepareAdd()
{
    // The same dialog object can serve several entries, so texts left from the previous one are
    // cleared.
    for (QLineEdit* e : {codeEdit, nameEdit, stockEdit, pointsEdit}) e->clear();
    m_adding = true;
    // A new entry has no row id yet; 0 stands in, and m_adding tells the saving rule which case it
    // is.
    m_id = 0;
    codeEdit->setFocus();
}

void TdhspForm::prepareModify()
{
    // Reads the current row without checking that there is one, so the caller has to make sure the
    // list is open and on a row.
    const qv::DataSet& ds = OstrelDMForm->ADODS_dhsp;
    codeEdit->setText(ds.text(QStringLiteral("商品编号")));
    nameEdit->setText(ds.text(QStringLiteral("商品名称")));
    stockEdit->setText(QString::number(ds.toInt(QStringLiteral("库存数量"))));
    pointsEdit->setText(QString::number(ds.toInt(QStringLiteral("兑换积分"))));
    m_adding = false;
    // The id is taken now, so OK still saves to this entry if the list's current row changes or
    // the user edits the goods code.
    m_id = ds.toInt(QStringLiteral("编号"));
    codeEdit->setFocus();
}

void TdhspForm::okClicked()
{
    try {
        const qv::points::Outcome r = qv::points::saveRedemptionGoods(mainDb(), m_adding, m_id, codeEdit->text(), nameEdit->text(),
                                                                      stockEdit->text(), pointsEdit->text());
        // After the name check an empty stock or points box shows the 0 it was read as.
        if (r.ok() || r.field != QLatin1String("name")) {
            for (QLineEdit* e : {stockEdit, pointsEdit})
                if (qv::trimmed(e->text()).isEmpty()) e->setText(QStringLiteral("0"));
        }
        // The dialog stays open with the input kept. Focus goes to the stock or points box when
        // the outcome names it, and to the name box for any other field.
        if (!r.ok()) {
            qv::ui::showError(r.message);
            (r.field == QLatin1String("stock") ? stockEdit : r.field == QLatin1String("points") ? pointsEdit : nameEdit)->setFocus();
            return;
        }
        OstrelDMForm->ADODS_dhsp.requery();
        // An added entry moves the list to its last row; a changed one does not ask for a move.
        if (m_adding) OstrelDMForm->ADODS_dhsp.last();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
        return;
    }
    accept();
}
