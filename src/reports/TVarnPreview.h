#pragma once
// 打印预览: the pages of one report, with zoom, page moves, the print dialog, printing and
// saving as PDF. Made afresh for each report and shown until the operator closes it.
#include "reports/report.h"

#include <QDialog>
#include <QPrinter>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QPushButton;
class QSlider;
class QToolBar;

class TVarnPreview : public QDialog {
    Q_OBJECT
public:
    explicit TVarnPreview(const qv::report::Report& report, QWidget* parent = nullptr);
    ~TVarnPreview() override;

    QPrinter* printer() { return &m_printer; }
    const qv::report::Report& report() const { return m_report; }

    QToolBar* toolBar;
    QAction* fitHeightAction;    // 按页面高度显示
    QAction* fitWidthAction;     // 按页面宽度显示
    QAction* actualSizeAction;   // 按实际大小显示
    QSlider* zoomSlider;         // 任意比例调节: zoom = 2 × position %
    QAction* firstPageAction;    // 第一页
    QAction* priorPageAction;    // 前一页
    QAction* nextPageAction;     // 后一页
    QAction* lastPageAction;     // 最后一页
    QAction* printSetupAction;   // 打印机和页面设置
    QAction* printAction;        // 打印
    QAction* savePdfAction;      // 保存为PDF
    QLabel* pageLabel;
    QPrintPreviewWidget* pagesPreview;
    QPushButton* closeButton;    // 关闭

    // Writes the report to the file; shows the outcome. True when the file was written.
    bool saveAsPdf(const QString& path);
    // The file the save dialog proposes: the report's own name in the folder last saved to.
    QString suggestedPdfPath() const;

private:
    void paintPages(QPrinter* printer);
    void fitHeightClicked();
    void fitWidthClicked();
    void actualSizeClicked();
    void zoomSliderMoved(int position);
    void goToPage(int page);
    void printSetupClicked();
    void printClicked();
    void savePdfClicked();
    void previewChanged();

    qv::report::Report m_report;
    QPrinter m_printer;
};

namespace qv::ui {
// Shows the report in a new print preview and returns when the operator has closed it.
void showReportPreview(const qv::report::Report& report, QWidget* parent = nullptr);
} // namespace qv::ui
