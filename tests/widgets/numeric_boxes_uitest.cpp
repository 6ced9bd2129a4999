// Numeric boxes keep pasted and dropped text to their keys, and what gets past them anyway (text set
// by a script, an old value) is refused by the rule with the field named and focused.
#include "app/TmainForm.h"
#include "data/OstrelDM.h"
#include "goods/TspjthForm.h"
#include "goods/TspszForm.h"
#include "goods/goods_page.h"
#include "support/ui_support.h"
#include "widgets/edits.h"
#include "widgets/input_conventions.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {
// sendEvent returns only once the box has handled the event, so the mime data on the stack
// outlives both events, which merely point to it.
void drop(QLineEdit* e, const QString& text)
{
    QMimeData mime;
    mime.setText(text);
    const QPoint at = e->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &enter);
    QDropEvent d(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &d);
}
} // namespace

TEST(NumericBoxes, PastedDroppedAndIMETextObeysTheKeyFilter)
{
    struct Case {
        ui::KeyFilter kind;
        QString text;
        bool taken;
    };
    const Case cases[] = {
        {ui::KeyFilter::Decimal, "-100", false}, {ui::KeyFilter::Decimal, "12.5", true}, {ui::KeyFilter::Decimal, "1e309", false},
        {ui::KeyFilter::Decimal, "１２", false},  {ui::KeyFilter::Decimal, "NaN", false}, {ui::KeyFilter::Whole, "1.5", false},
        {ui::KeyFilter::Whole, "99999999999999999999", true},  // digits only: the rule refuses it as too large
        {ui::KeyFilter::SignedDecimal, "2024-03-05", true},
    };
    for (const Case& c : cases) {
        for (int way = 0; way < 3; ++way) {
            QLineEdit e;
            e.setText("7");
            ui::installKeyFilter(&e, c.kind);
            // With the old 7 selected, an accepted text replaces it: 12.5 gives 12.5 and not
            // 712.5.
            e.selectAll();
            if (way == 0) {
                QApplication::clipboard()->setText(c.text);
                e.paste();
            } else if (way == 1) {
                // A drop inserts its text at the drop point and does not replace the selection, so
                // the box is emptied first.
                e.clear();
                drop(&e, c.text);
            } else {
                e.selectAll();
                test::typeText(&e, c.text);
            }
            // Refused text leaves what was there before. For a Whole box and 1.5 that is 7 after a
            // paste or typing, so not even the leading 1 may get in, and an empty box after a drop
            // because of the clear above.
            const QString expected = c.taken ? c.text : (way == 1 ? QString() : QString("7"));
            EXPECT_EQ(e.text(), expected) << c.text.toStdString() << " way " << way;
        }
    }
    // Text the program sets is not filtered: a shown value may be negative.
    AmountEdit shown;
    shown.setAmount(-5);
    EXPECT_EQ(shown.text(), "-5.00");
}

class NumericWindow : public test::UiFixture {};

TEST_F(NumericWindow, APastedNegativeReceiptIsKeptOutAndOneThatGotInIsRefused)
{
    login();
    auto* page = static_cast<GoodsPage*>(mainForm->page(5));
    data->db().exec("insert into [商品类别] ([类别编号],[类别名称]) values('01','饮料')");
    data->db().exec("insert into [商品信息] ([商品编号],[商品名称],[预售单价],[数量],[所属类别],[提成类别],[提成比例/金额]) "
                    "values('A01','可乐',3,10,'饮料',0,0)");
    mainForm->showPage(5);
    // The rows went in by plain SQL, behind the data set's back, so it has to read again before
    // locate can find A01.
    OstrelDMForm->ADODS_spxx.requery();
    ASSERT_TRUE(OstrelDMForm->ADODS_spxx.locate("商品编号", "A01"));
    // The script runs while the click further down is still inside the dialog, so it must be
    // registered before that click.
    scripts["spjthForm"] = [&](QDialog*) {
        QApplication::clipboard()->setText("-100");
        spjthForm->quantityEdit->setFocus();
        spjthForm->quantityEdit->paste();
        EXPECT_EQ(spjthForm->quantityEdit->text(), "");
        spjthForm->quantityEdit->setText("-100");  // past the box by other means
        // Focus leaves the quantity box first, so the later focus check can pass only if the
        // refusal brought it back.
        spjthForm->noteEdit->setFocus();
        spjthForm->okButton->click();
        EXPECT_EQ(lastMessage(), "进货数量不能是负数！");
        EXPECT_EQ(messages.last().icon, ui::MessageIcon::Error);
        EXPECT_EQ(spjthForm->focusWidget(), spjthForm->quantityEdit);
        return QDialog::Rejected;
    };
    page->moveGoodsButton->click();
    // Shows that the script ran; without this its expectations could be skipped unnoticed.
    EXPECT_EQ(dialogsShown, QStringList{"spjthForm"});
    // Neither the stock, still the 10 inserted above, nor the goods movement table may show a
    // trace of the refused -100.
    EXPECT_EQ(data->db().scalar("select [数量] from [商品信息] where [商品编号]='A01'").toDouble(), 10);
    EXPECT_EQ(data->db().scalar("select count(*) from [商品进退单]").toInt(), 0);
}
