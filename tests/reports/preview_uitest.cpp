/*
 * Builds a goods report of a chosen length and follows it along two paths: written straight to a
 * PDF file, and opened in the preview window, where it is paged, zoomed, saved or printed.
 * Finished files are read back for page count, paper size, text and fonts, so the checks cover the
 * output and not just the calls. The row counts matter: 0 tests the empty report, 3 fits on one
 * page, 80 makes three pages and 1000 makes more than twenty. The preview tests use the dialog
 * scripts, messages and answers of the UI fixture.
 */
#include "reports/TVarnPreview.h"
#include "reports/report_engine_ui.h"

#include "support/pdf_tools.h"
#include "support/ui_support.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

using namespace qv;
using namespace qv::report;

namespace {

// Each row has quantity 1 and amount 2.50, so the sums follow from the row count: 1000 rows give
// 1000 and 2500.00.
Report goodsReport(int rows)
{
    Report r;
    r.title = QStringLiteral("商品消费汇总表");
    r.documentName = QStringLiteral("商品消费汇总表");
    r.titleLines = {{QStringLiteral("统计时间：2026-12-01 至 2026-12-20"), QStringLiteral("打印人：超级用户")}};
    Column code(QStringLiteral("商品编号"), 30);
    // The caption of the summary line is carried by the first column, while the sums stand under
    // their own columns.
    code.summaryText = QStringLiteral("合计：");
    Column name(QStringLiteral("商品名称"), 50);
    Column qty(QStringLiteral("消费数量"), 30, Align::Right);
    qty.sum = true;
    // The short form prints the quantity sum as 1000, while the amount keeps its two decimals as
    // 2500.00.
    qty.sumForm = Column::SumForm::Short;
    Column amount(QStringLiteral("合计金额"), 40, Align::Right);
    amount.sum = true;
    // The columns are copied here, so their settings have to be complete by now. The cells of each
    // row follow this order.
    r.columns = {code, name, qty, amount};
    for (int i = 0; i < rows; ++i)
        r.rows.append({QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("洗护套装"), QStringLiteral("1"), QStringLiteral("2.50")});
    return r;
}

// Writes files without any window, so it does without the UI fixture. The temporary folder goes
// away with each test.
struct ReportPdf : ::testing::Test {
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

struct PreviewTest : test::UiFixture {
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReportPdf, ThousandRowsRepeatTheHeaderOnEveryPageAndSumOnTheLast)
{
    const Report r = goodsReport(1000);
    const QString path = file("goods.pdf");
    QString error;
    ASSERT_TRUE(writePdf(r, path, &error)) << error.toStdString();
    const int pages = test::pdfPages(path);
    // The file must have as many pages as the layout computes, as the preview and the page range
    // count on the same split.
    ASSERT_EQ(pages, paginate(r).size());
    ASSERT_GT(pages, 20);
    for (int p = 1; p <= pages; ++p) {
        const QString text = test::pdfText(path, p);
        EXPECT_TRUE(text.contains("商品编号") && text.contains("合计金额")) << "header missing on page " << p;
        // Compares with the page test instead of just looking for the text, so a title repeated on
        // page 2 fails as well as one missing from page 1. The summary check works the same way
        // for the last page.
        EXPECT_EQ(text.contains("商品消费汇总表"), p == 1) << "title on page " << p;
        EXPECT_EQ(text.contains("合计："), p == pages) << "summary on page " << p;
    }
    const QString last = test::pdfText(path, pages);
    // The codes end at P0999, so 1000 on the last page can only be the quantity sum.
    EXPECT_TRUE(last.contains("1000")) << last.toStdString();
    EXPECT_TRUE(last.contains("2500.00")) << last.toStdString();
    EXPECT_TRUE(test::pdfText(path, 1).contains("打印人：超级用户"));
    // The CJK font travels with the file.
    const QString fonts = test::pdfFonts(path);
    EXPECT_TRUE(fonts.contains("WenQuanYi")) << fonts.toStdString();
    // Skips the two heading lines of the font listing; what follows is one font per line.
    for (const QString& line : fonts.split('\n').mid(2)) {
        if (line.trimmed().isEmpty()) continue;
        EXPECT_TRUE(line.contains(" yes ")) << "not embedded: " << line.toStdString();
    }
}

TEST_F(ReportPdf, EmptyReportPrintsTitleHeaderAndZeroSums)
{
    const QString path = file("empty.pdf");
    // No rows still make one page, with the column titles and the summary line, where the amount
    // sum reads 0.00.
    ASSERT_TRUE(writePdf(goodsReport(0), path));
    EXPECT_EQ(test::pdfPages(path), 1);
    const QString text = test::pdfText(path);
    for (const char* s : {"商品消费汇总表", "商品名称", "消费数量", "合计：", "0.00"}) EXPECT_TRUE(text.contains(s)) << s;
    const QSizeF a4 = test::pdfPageSizeMm(path);
    EXPECT_NEAR(a4.width(), 210, 0.01);
    EXPECT_NEAR(a4.height(), 297, 0.01);
}

TEST_F(ReportPdf, FileThatCannotBeWrittenIsReported)
{
    // The parent folders don't exist and aren't created, so opening the file fails and the message
    // names the full path.
    const QString path = file("no/such/folder/x.pdf");
    QString error;
    EXPECT_FALSE(writePdf(goodsReport(1), path, &error));
    EXPECT_EQ(error, "无法写入文件：" + path);
}

TEST(ReportPdfName, SuggestedNameIsTheDocumentNameWithoutPathCharacters)
{
    Report r;
    r.title = "会员消费汇总表";
    // Without a document name the title is used; once both are set, the document name wins.
    EXPECT_EQ(suggestedPdfName(r), "会员消费汇总表.pdf");
    r.documentName = "顾客消费单_../2026:12*01";
    // The slash, colon and asterisk each become an underscore while dots stay, so "_../2026:12*01"
    // turns into "_.._2026_12_01".
    EXPECT_EQ(suggestedPdfName(r), "顾客消费单_.._2026_12_01.pdf");
    r = Report();
    // With neither name nor title there is still a usable file name.
    EXPECT_EQ(suggestedPdfName(r), "报表.pdf");
}

TEST_F(PreviewTest, OpensAt66PercentAndMovesBetweenPagesWithinTheReport)
{
    TVarnPreview w(goodsReport(80));
    EXPECT_EQ(w.windowTitle(), "打印预览");
    // The zoom is twice the slider position in percent: 33 gives 66 %, the factor 0.66 checked
    // next.
    EXPECT_EQ(w.zoomSlider->value(), 33);
    EXPECT_DOUBLE_EQ(w.pagesPreview->zoomFactor(), 0.66);
    ASSERT_EQ(w.pagesPreview->pageCount(), 3);
    EXPECT_EQ(w.pagesPreview->currentPage(), 1);

    struct Step {
        QAction* action;
        int expected;
    };
    // The order matters, as each step starts from the page the last one reached. Going back from
    // page 1 stays at 1 and going on from page 3 stays at 3; the run ends on page 2, which the
    // label check relies on.
    const Step steps[] = {{w.priorPageAction, 1}, {w.nextPageAction, 2}, {w.nextPageAction, 3}, {w.nextPageAction, 3},
                          {w.firstPageAction, 1}, {w.lastPageAction, 3}, {w.priorPageAction, 2}};
    for (const Step& s : steps) {
        s.action->trigger();
        EXPECT_EQ(w.pagesPreview->currentPage(), s.expected) << s.action->text().toStdString();
    }
    EXPECT_EQ(w.pageLabel->text(), "第 2 页，共 3 页");
    // Hints in the toolbar's order.
    QStringList hints;
    for (QAction* a : {w.fitHeightAction, w.fitWidthAction, w.actualSizeAction, w.firstPageAction, w.priorPageAction,
                       w.nextPageAction, w.lastPageAction, w.printSetupAction, w.printAction})
        hints << a->toolTip();
    EXPECT_EQ(hints.join(","), "按页面高度显示,按页面宽度显示,按实际大小显示,第一页,前一页,后一页,最后一页,打印机和页面设置,打印");
    EXPECT_EQ(w.zoomSlider->toolTip(), "任意比例调节");
}

TEST_F(PreviewTest, ZoomFollowsTheSliderTwiceItsPositionAndSliderZeroKeepsTheZoom)
{
    TVarnPreview w(goodsReport(3));
    w.zoomSlider->setValue(50);
    EXPECT_DOUBLE_EQ(w.pagesPreview->zoomFactor(), 1.0);
    w.zoomSlider->setValue(100);
    EXPECT_DOUBLE_EQ(w.pagesPreview->zoomFactor(), 2.0);
    w.zoomSlider->setValue(1);
    EXPECT_DOUBLE_EQ(w.pagesPreview->zoomFactor(), 0.02);
    // Twice 0 would be a zoom of nothing, so this position is ignored and the 0.02 from position 1
    // remains.
    w.zoomSlider->setValue(0);
    EXPECT_DOUBLE_EQ(w.pagesPreview->zoomFactor(), 0.02);

    w.fitWidthAction->trigger();
    EXPECT_EQ(w.pagesPreview->zoomMode(), QPrintPreviewWidget::FitToWidth);
    w.fitHeightAction->trigger();
    EXPECT_EQ(w.pagesPreview->zoomMode(), QPrintPreviewWidget::FitInView);
    // Leaves the fit modes again: the zoom is back to a fixed factor, here 1.0.
    w.actualSizeAction->trigger();
    EXPECT_EQ(w.pagesPreview->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(w.pagesPreview->zoomFactor(), 1.0);
}

TEST_F(PreviewTest, SaveAsPdfProposesTheReportsNameAndWritesTheChosenFile)
{
    const QString target = dir.filePath("汇总.pdf");
    QString proposed;
    // Remains registered for the two later previews too, so each of them saves and then closes.
    scripts["VarnPreview"] = [](QDialog* d) {
        auto* w = static_cast<TVarnPreview*>(d);
        w->savePdfAction->trigger();
        w->closeButton->click();
        return d->result();
    };
    scripts["savePdfDialog"] = [&](QDialog* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        // Read before selectFile replaces the proposed name with the target.
        proposed = f->selectedFiles().value(0);
        f->selectFile(target);
        d->accept();  // QFileDialog::accept, through the public base
        return f->result();
    };
    ui::showReportPreview(goodsReport(80));
    EXPECT_EQ(dialogsShown, QStringList({"VarnPreview", "savePdfDialog"}));
    // Compares the end of the path alone, since the folder proposed depends on the machine.
    EXPECT_TRUE(proposed.endsWith("/商品消费汇总表.pdf")) << proposed.toStdString();
    EXPECT_EQ(test::pdfPages(target), 3);
    EXPECT_EQ(lastMessage(), "已保存为PDF文件：" + target);
    EXPECT_EQ(messages.last().icon, ui::MessageIcon::Success);  // a finished action: information icon

    // A file that is there already is replaced only after the operator agrees.
    QFile::remove(target);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Three bytes, so a size of 3 after the refusal shows that the file was left as it was.
    old.write("old");
    old.close();
    answers = {false};
    // Drops the earlier success message, so the question about replacing is the first in the list.
    messages.clear();
    ui::showReportPreview(goodsReport(80));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].icon, ui::MessageIcon::Question);
    EXPECT_EQ(messages[0].text, "文件“" + target + "”已存在，要替换它吗？");
    EXPECT_EQ(QFileInfo(target).size(), 3);
    answers = {true};
    ui::showReportPreview(goodsReport(80));
    EXPECT_EQ(test::pdfPages(target), 3);
}

TEST_F(PreviewTest, PrintsOnTheChosenPrinterOnTheReportsPaperWithinThePageRange)
{
    TVarnPreview w(goodsReport(80));
    // No printer chosen and none installed: a clear message.
    w.printer()->setOutputFileName(QString());
    // Qt falls back to PDF output when no printer is installed. On a machine with a printer this
    // part is skipped, so nothing goes to paper.
    if (w.printer()->outputFormat() == QPrinter::PdfFormat) {
        w.printAction->trigger();
        EXPECT_EQ(lastMessage(), "无法打印：没有可用的打印机，请先在“打印机和页面设置”中选择打印机。");
    }

    const QString out = dir.filePath("printed.pdf");
    // A PDF file takes the printer's place, so that the printed pages can be read back.
    w.printer()->setOutputFormat(QPrinter::PdfFormat);
    w.printer()->setOutputFileName(out);
    // Paper changed in the print dialog: the report still prints on its own.
    w.printer()->setPageSize(QPageSize(QPageSize::A5));
    w.printer()->setPrintRange(QPrinter::PageRange);
    // Pages count from 1 and both ends are included: 2 to 3 of the three pages prints two.
    w.printer()->setFromTo(2, 3);
    w.printAction->trigger();
    EXPECT_EQ(test::pdfPages(out), 2);
    EXPECT_FALSE(test::pdfText(out, 1).contains("商品消费汇总表"));  // page 2 of the report comes first
    EXPECT_TRUE(test::pdfText(out, 2).contains("合计："));
    const QSizeF paper = test::pdfPageSizeMm(out);
    // A4 again, although the printer was set to A5, which is 148 by 210 mm.
    EXPECT_NEAR(paper.width(), 210, 0.5);
    EXPECT_NEAR(paper.height(), 297, 0.5);
}

TEST_F(PreviewTest, PrinterSetupGoesThroughTheDialogRunner)
{
    TVarnPreview w(goodsReport(3));
    scripts["printDialog"] = [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "打印机和页面设置");
        // Cancels without touching the dialog; the one-page preview has to be unchanged
        // afterwards.
        return int(QDialog::Rejected);
    };
    w.printSetupAction->trigger();
    EXPECT_EQ(dialogsShown, QStringList({"printDialog"}));
    EXPECT_EQ(w.pagesPreview->pageCount(), 1);
}
