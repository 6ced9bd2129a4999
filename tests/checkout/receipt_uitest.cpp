/*
 * Follows receipts from the seeded database to finished PDF files and through the preview dialog.
 * The PDF tests call writeReceiptPdf through the fixture's pdf helper, then read page size, text
 * and fonts back from the file. The dialog tests call showReceipt, with a handler stored in
 * scripts under each expected dialog's name beforehand, and afterwards check dialogsShown and
 * messages. All of them share the three bills and the fixed clock set up by the fixture.
 */
#include "checkout/TxfdreportForm.h"
#include "reports/TVarnPreview.h"

#include "data/OstrelDM.h"
#include "data/clock.h"
#include "support/pdf_tools.h"
#include "support/seed_bills.h"
#include "support/ui_support.h"

#include <QAction>
#include <QFileDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qv;

namespace {

struct ReceiptUi : test::UiFixture {
    void SetUp() override
    {
        UiFixture::SetUp();
        setFixedNow(QDateTime(QDate(2026, 12, 20), QTime(18, 5, 33)));
        test::seedShop(data->db(), "丽人美发店", "0571-88886666", "文三路100号");
        data->db().exec("insert into [会员信息] ([会员卡号],[会员姓名],[当前状态]) values('1001','张三','可用')");
        test::seedBill(data->db(), "20261220001", "1001", "张三", "2026-12-20 18:05:00",
                       {{"洗发", 1, 45}, {"护发素", 2, 25.47}, {"剪发", 1, 30}});
        test::seedBill(data->db(), "20261220002", "0000", "散客", "2026-12-20 18:05:00", {});
        // Sold 17 days before the fixed present and under a name other than the member record's,
        // so the output reveals which time and which name were used.
        test::seedBill(data->db(), "20261203002", "1001", "李先生", "2026-12-03 09:41:07", {{"烫发", 1, 180}});
    }
    QString pdf(const QString& bill, bool reprint)
    {
        // The suffix keeps a reprint and a first printing of the same bill in separate files, as
        // one test writes both.
        const QString path = dir.filePath(bill + (reprint ? "_r.pdf" : ".pdf"));
        QString error;
        // An ASSERT macro needs a function returning void, so a failure is recorded here and the
        // path is returned all the same.
        EXPECT_TRUE(ui::writeReceiptPdf(bill, reprint, path, &error)) << error.toStdString();
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReceiptUi, PageIs58MillimetresWideAndSixMillimetresAPrintedLineLong)
{
    struct Case {
        const char* bill;
        double lengthMm;
    };
    // A member's bill of 3 lines: 17 printed lines with its balance; a walk-in bill without lines: 12.
    for (const Case& c : {Case{"20261220001", 106}, Case{"20261220002", 82}, Case{"20261203002", 94}}) {
        const QString path = pdf(c.bill, false);
        EXPECT_EQ(test::pdfPages(path), 1) << c.bill;
        const QSizeF size = test::pdfPageSizeMm(path);
        // PDF pages are measured in points, and 58 mm is about 164.41 of them, so the sizes are
        // compared with a small tolerance.
        EXPECT_NEAR(size.width(), 58, 0.01) << c.bill;
        EXPECT_NEAR(size.height(), c.lengthMm, 0.01) << c.bill;
    }
}

TEST_F(ReceiptUi, ChineseTextOfEveryBandIsInThePdfWithItsFontEmbedded)
{
    const QString path = pdf("20261220001", false);
    const QString text = test::pdfText(path);
    // The member was inserted without a balance, yet the balance line is expected as 0.00 and not
    // left out.
    for (const char* s : {"丽人美发店", "单号：20261220001", "会员卡号：1001", "会员姓名：张三", "结账时间：2026-12-20 18:05", "消费项目",
                          "数量", "单价", "金额", "洗发", "45.00", "护发素", "25.47", "剪发", "30.00", "合计：", "100.47",
                          "付款方式：现金", "卡内余额：0.00", "操作员：超级用户", "谢谢光临，欢迎再次惠顾！", "电话：0571-88886666",
                          "地址：文三路100号"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("结帐单"));
    const QString fonts = test::pdfFonts(path);
    EXPECT_TRUE(fonts.contains("WenQuanYi") && fonts.contains(" yes ")) << fonts.toStdString();
}

TEST_F(ReceiptUi, ReprintShowsTheBillsOwnTimeOfSaleAndTheMembersName)
{
    const QString reprint = test::pdfText(pdf("20261203002", true));
    EXPECT_TRUE(reprint.contains("结账时间：2026-12-03 09:41")) << reprint.toStdString();
    // This is the date of the fixed clock, so its absence shows that the present time did not
    // reach the reprint.
    EXPECT_FALSE(reprint.contains("2026-12-20"));
    EXPECT_TRUE(reprint.contains("会员姓名：张三"));
    // Printed at settlement: the present time and the name on the bill.
    const QString atSale = test::pdfText(pdf("20261203002", false));
    EXPECT_TRUE(atSale.contains("结账时间：2026-12-20 18:05")) << atSale.toStdString();
    EXPECT_TRUE(atSale.contains("会员姓名：李先生"));
}

TEST_F(ReceiptUi, ShowReceiptOpensThePreviewAndSavesItAsPdfUnderTheBillsNumber)
{
    const QString target = dir.filePath("mail.pdf");
    QString proposed;
    double pageLength = 0;
    int pages = 0;
    // Saving is triggered while the preview is still open, so the save dialog comes second in
    // dialogsShown. The length and page count are copied out first because the dialog may be gone
    // once showReceipt returns.
    scripts["VarnPreview"] = [&](QDialog* d) {
        auto* w = static_cast<TVarnPreview*>(d);
        pageLength = w->report().pageHeightMm;
        pages = w->pagesPreview->pageCount();
        w->savePdfAction->trigger();
        w->closeButton->click();
        return d->result();
    };
    scripts["savePdfDialog"] = [&](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        // The proposed name must be read before selectFile replaces it with the target. value(0)
        // gives an empty string for an empty list, where an index would be out of range.
        proposed = QFileInfo(f->selectedFiles().value(0)).fileName();
        f->selectFile(target);
        d->accept();  // QFileDialog::accept, through the public base
        return f->result();
    };
    ui::showReceipt("20261220001", false);
    EXPECT_EQ(dialogsShown, QStringList({"VarnPreview", "savePdfDialog"}));
    EXPECT_DOUBLE_EQ(pageLength, 106);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(proposed, "顾客消费单_20261220001.pdf");
    EXPECT_NEAR(test::pdfPageSizeMm(target).height(), 106, 0.01);
    EXPECT_TRUE(test::pdfText(target).contains("护发素"));
}

TEST_F(ReceiptUi, NoBillNumberDoesNothingAndAnUnknownBillIsReported)
{
    // A null number returns without dialog or message. Both lists are checked before the next
    // call, which adds its error to messages.
    ui::showReceipt(QString(), true);
    EXPECT_TRUE(dialogsShown.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    ui::showReceipt("20261220099", true);
    EXPECT_TRUE(dialogsShown.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "没有找到这张消费单！");
    EXPECT_EQ(messages[0].icon, ui::MessageIcon::Error);
    QString error;
    // Here the caller gets the same text through the error pointer, together with a false result.
    EXPECT_FALSE(ui::writeReceiptPdf("20261220099", false, dir.filePath("x.pdf"), &error));
    EXPECT_EQ(error, "没有找到这张消费单！");
}
