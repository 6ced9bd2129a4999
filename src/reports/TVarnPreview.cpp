/*
 * Shows the pages of one report in a dialog and sends them to a printer or a PDF file. The dialog
 * holds its own copy of the report and one printer object, which the preview area, the setup
 * dialog and the print button share, so what is chosen in setup holds for the next print. The
 * preview area asks for its pages through paintRequested whenever it is rebuilt. Its
 * previewChanged signal brings the page label and the zoom slider back in step. Saving as PDF
 * works from the report and a path and leaves the shared printer alone.
 */
#include "reports/TVarnPreview.h"

#include "reports/report_engine_ui.h"
#include "widgets/dialog_runner.h"
#include "widgets/messages.h"
#include "widgets/file_dialogs.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The preview area takes zoom values from 2 % to 2000 %.
constexpr int kLeastZoomPercent = 2;
// The slider ends at position 100, which is 200 %, so it does not reach this bound.
constexpr int kMostZoomPercent = 2000;
constexpr int kSliderStart = 33;  // 66 %

// The folder the operator last saved a PDF to, for the next save of this run.
QString& lastPdfFolder()
{
    // A static inside the function starts empty and keeps its value from one preview to the next;
    // suggestedPdfPath takes empty to mean that nothing has been saved yet.
    static QString folder;
    return folder;
}

QIcon previewIcon(const char* name, QStyle::StandardPixmap fallback, QStyle* style)
{
    // These pictures belong to Qt's own print preview dialog. Where the Qt in use does not carry
    // them, the style's nearest standard icon stands in.
    const QString path = QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-24.png").arg(QLatin1String(name));
    if (QFileInfo::exists(path)) return QIcon(path);
    return style->standardIcon(fallback);
}

// "1:1" drawn small, for the actual-size button.
QIcon actualSizeIcon()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawRect(QRectF(2.5, 2.5, 19, 19));
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("1:1"));
    return QIcon(pm);
}

} // namespace

TVarnPreview::TVarnPreview(const qv::report::Report& report, QWidget* parent)
    : QDialog(parent), m_report(report), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("VarnPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setWindowState(Qt::WindowMaximized);
    m_printer.setDocName(m_report.documentName.isEmpty() ? m_report.title : m_report.documentName);
    qv::report::applyPage(m_report, &m_printer);

    toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(24, 24));
    // Adds one button to the bar. The page buttons pass no handler, because they need a page
    // number worked out at the click; they are connected to lambdas further down.
    const auto action = [this](const QIcon& icon, const QString& hint, void (TVarnPreview::*handler)()) {
        QAction* a = toolBar->addAction(icon, hint);  // the text is also the hint
        if (handler) connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QStyle* st = style();
    fitHeightAction = action(previewIcon("zoom-fit-page", QStyle::SP_TitleBarMaxButton, st), QStringLiteral("按页面高度显示"), &TVarnPreview::fitHeightClicked);
    fitWidthAction = action(previewIcon("zoom-fit-width", QStyle::SP_ToolBarHorizontalExtensionButton, st), QStringLiteral("按页面宽度显示"), &TVarnPreview::fitWidthClicked);
    actualSizeAction = action(actualSizeIcon(), QStringLiteral("按实际大小显示"), &TVarnPreview::actualSizeClicked);

    zoomSlider = new QSlider(Qt::Horizontal, this);
    zoomSlider->setRange(0, 100);
    // Set before valueChanged is connected, because zoomSliderMoved uses pagesPreview, which does
    // not exist yet at this point.
    zoomSlider->setValue(kSliderStart);
    zoomSlider->setFixedWidth(160);
    zoomSlider->setToolTip(QStringLiteral("任意比例调节"));
    zoomSlider->setAccessibleName(QStringLiteral("任意比例调节"));
    toolBar->addWidget(zoomSlider);
    toolBar->addSeparator();

    firstPageAction = action(previewIcon("go-first", QStyle::SP_MediaSkipBackward, st), QStringLiteral("第一页"), nullptr);
    priorPageAction = action(previewIcon("go-previous", QStyle::SP_MediaSeekBackward, st), QStringLiteral("前一页"), nullptr);
    nextPageAction = action(previewIcon("go-next", QStyle::SP_MediaSeekForward, st), QStringLiteral("后一页"), nullptr);
    lastPageAction = action(previewIcon("go-last", QStyle::SP_MediaSkipForward, st), QStringLiteral("最后一页"), nullptr);
    toolBar->addSeparator();
    printSetupAction = action(previewIcon("page-setup", QStyle::SP_FileDialogDetailedView, st), QStringLiteral("打印机和页面设置"), &TVarnPreview::printSetupClicked);
    printAction = action(previewIcon("printer", QStyle::SP_DialogOkButton, st), QStringLiteral("打印"), &TVarnPreview::printClicked);
    savePdfAction = action(st->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存为PDF"), &TVarnPreview::savePdfClicked);
    // Saving is a plain word on the bar, so that a shop owner finds it without hovering.
    if (auto* b = toolBar->widgetForAction(savePdfAction)) static_cast<QToolButton*>(b)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addSeparator();
    pageLabel = new QLabel(this);
    pageLabel->setContentsMargins(8, 0, 8, 0);
    toolBar->addWidget(pageLabel);

    pagesPreview = new QPrintPreviewWidget(&m_printer, this);
    pagesPreview->setAccessibleName(QStringLiteral("打印预览"));
    connect(pagesPreview, &QPrintPreviewWidget::paintRequested, this, &TVarnPreview::paintPages);
    connect(pagesPreview, &QPrintPreviewWidget::previewChanged, this, &TVarnPreview::previewChanged);

    connect(zoomSlider, &QSlider::valueChanged, this, &TVarnPreview::zoomSliderMoved);
    connect(firstPageAction, &QAction::triggered, this, [this] { goToPage(1); });
    // On the first page this asks for page 0, and the next button on the last page asks for one
    // too many; goToPage ignores both.
    connect(priorPageAction, &QAction::triggered, this, [this] { goToPage(pagesPreview->currentPage() - 1); });
    connect(nextPageAction, &QAction::triggered, this, [this] { goToPage(pagesPreview->currentPage() + 1); });
    connect(lastPageAction, &QAction::triggered, this, [this] { goToPage(pagesPreview->pageCount()); });

    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    // Push buttons in a dialog are auto-default otherwise, and Enter could then close the preview.
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->addWidget(toolBar);
    layout->addWidget(pagesPreview, 1);
    layout->addLayout(foot);
    // The window opens maximised, so this is the size for when the operator restores it.
    resize(1000, 720);

    // The slider was placed before it was connected, so its zoom has to be set by hand here: 2.0 *
    // 33 / 100 = 0.66.
    pagesPreview->setZoomFactor(2.0 * kSliderStart / 100.0);
    pagesPreview->updatePreview();
}

TVarnPreview::~TVarnPreview() = default;

// Draws the whole report each time the preview is rebuilt. The page is applied again first, since
// the setup dialog may have changed the shared printer's paper in the meantime.
void TVarnPreview::paintPages(QPrinter* printer)
{
    qv::report::applyPage(m_report, printer);
    qv::report::render(m_report, printer);
}

void TVarnPreview::previewChanged()
{
    const int count = pagesPreview->pageCount();
    pageLabel->setText(count > 0 ? QStringLiteral("第 %1 页，共 %2 页").arg(pagesPreview->currentPage()).arg(count) : QString());
    // The slider follows zooms made by the other buttons; position 0 stays where the operator left it.
    if (zoomSlider->value() == 0) return;
    // Without the block, setting the slider would call zoomSliderMoved and replace the zoom with
    // the slider's even percentage. A fitted zoom of 0.875 gives 43.75, rounded to position 44,
    // and would come back as 0.88.
    const QSignalBlocker block(zoomSlider);
    // Zooms above 200 % leave the slider at its end: 300 % works out as 150 and is cut to 100.
    zoomSlider->setValue(qBound(0, qRound(pagesPreview->zoomFactor() * 100 / 2), 100));
}

void TVarnPreview::fitHeightClicked() { pagesPreview->fitInView(); }

void TVarnPreview::fitWidthClicked() { pagesPreview->fitToWidth(); }

void TVarnPreview::actualSizeClicked() { pagesPreview->setZoomFactor(1.0); }

// Position 1 gives 2 %, the least zoom accepted. Position 0 gives 0 %, which is refused, so the
// pages keep the zoom they had.
void TVarnPreview::zoomSliderMoved(int position)
{
    const int percent = 2 * position;
    if (percent < kLeastZoomPercent || percent > kMostZoomPercent) return;
    pagesPreview->setZoomFactor(percent / 100.0);
}

void TVarnPreview::goToPage(int page)
{
    // Page numbers outside the report leave the page where it is.
    if (page < 1 || page > pagesPreview->pageCount()) return;
    pagesPreview->setCurrentPage(page);
    // Called directly so that the label shows the new page even if the preview area does not
    // report the move itself.
    previewChanged();
}

void TVarnPreview::printSetupClicked()
{
    // The dialog works on m_printer itself. Accepting it prints nothing; it leaves the chosen
    // printer and page range there for printClicked to read.
    QPrintDialog dlg(&m_printer, this);
    dlg.setObjectName(QStringLiteral("printDialog"));
    dlg.setWindowTitle(QStringLiteral("打印机和页面设置"));
    // The maximum is kept at 1 or more, so the range stays valid while the preview has no pages.
    dlg.setMinMax(1, qMax(1, pagesPreview->pageCount()));
    dlg.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintShowPageSize);
    if (qv::ui::runModal(&dlg) != QDialog::Accepted) return;
    // Another printer or paper size can change how the pages look, so they are drawn again.
    pagesPreview->updatePreview();
}

void TVarnPreview::printClicked()
{
    // Both stay 0 when all pages are to be printed, as QPrinter itself uses 0 and 0 for no range.
    // A range of 2 to 4 gives from = 2 and to = 4, and the current page, say 3, gives 3 and 3.
    int from = 0, to = 0;
    switch (m_printer.printRange()) {
    case QPrinter::PageRange:
        from = m_printer.fromPage();
        to = m_printer.toPage();
        break;
    case QPrinter::CurrentPage:
        from = to = pagesPreview->currentPage();
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    // Without an installed printer the printer object is a PDF writer without a file; trying it
    // would fail and leave it unusable for the printer chosen next.
    const bool noPrinter = m_printer.outputFormat() == QPrinter::PdfFormat && m_printer.outputFileName().isEmpty();
    qv::report::applyPage(m_report, &m_printer);
    // The test for a missing printer comes first, so render is not called on the PDF writer
    // without a file. A failed render ends in the same message.
    if (noPrinter || !qv::report::render(m_report, &m_printer, from, to))
        qv::ui::showError(QStringLiteral("无法打印：没有可用的打印机，请先在“打印机和页面设置”中选择打印机。"));
}

QString TVarnPreview::suggestedPdfPath() const
{
    // The remembered folder may have been removed or its drive unplugged since the last save, so
    // it has to exist still. Otherwise the documents folder is tried, then the home folder.
    QString folder = lastPdfFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return QDir(folder).filePath(qv::report::suggestedPdfName(m_report));
}

void TVarnPreview::savePdfClicked()
{
    QFileDialog dlg(this, QStringLiteral("保存为PDF"));
    dlg.setObjectName(QStringLiteral("savePdfDialog"));
    qv::ui::prepareFileDialog(dlg);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, through the message boxes
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(QStringLiteral("PDF文件 (*.pdf)"));
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    const QString proposed = suggestedPdfPath();
    dlg.setDirectory(QFileInfo(proposed).absolutePath());
    dlg.selectFile(QFileInfo(proposed).fileName());
    if (qv::ui::runModal(&dlg) != QDialog::Accepted) return;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return;
    QString path = files.first();
    // The dialog's default suffix goes only to names without one, so another suffix is dealt with
    // here: "a.txt" becomes "a.txt.pdf", while "A.PDF" stays as it is. This comes before the test
    // for an existing file, so that the question names the file that will be written.
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0) path += QStringLiteral(".pdf");
    if (QFileInfo::exists(path) && !qv::ui::askOkCancel(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(path))) return;
    saveAsPdf(path);
}

bool TVarnPreview::saveAsPdf(const QString& path)
{
    QString error;
    if (!qv::report::writePdf(m_report, path, &error)) {
        qv::ui::showError(error);
        return false;
    }
    // Remembered only after a successful write, so a folder that could not be written to is not
    // proposed next time.
    lastPdfFolder() = QFileInfo(path).absolutePath();
    qv::ui::showSuccess(QStringLiteral("已保存为PDF文件：") + path);
    return true;
}

namespace qv::ui {

void showReportPreview(const qv::report::Report& report, QWidget* parent)
{
    // The dialog lives on the stack: runModal holds this function until it is closed, and it goes
    // away on return together with its copy of the report.
    TVarnPreview preview(report, parent);
    runModal(&preview);
}

} // namespace qv::ui
