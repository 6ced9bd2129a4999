/*
 * Hands the manual to the opener set by setDocumentOpener(), or to the desktop when none is set,
 * and shows it in a text browser window if that reports failure. The fallback window is created
 * only when needed.
 */
#include "app/TczscForm.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
qv::ui::DocumentOpener g_opener;
}

TczscForm::TczscForm(QWidget* parent) : QvDialog(QStringLiteral("操作手册"), parent)
{
    setObjectName(QStringLiteral("czscForm"));
    browser = new QTextBrowser(this);
    browser->setAccessibleName(QStringLiteral("操作手册"));
    browser->setOpenExternalLinks(false);
    browser->setMinimumSize(760, 560);
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setAutoDefault(false);
    closeButton->setDefault(true);
    auto* l = new QVBoxLayout(this);
    l->addWidget(browser, 1);
    l->addWidget(closeButton, 0, Qt::AlignRight);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    finishSetup(false);
}

void TczscForm::showManual(const QString& path)
{
    browser->setSource(QUrl::fromLocalFile(path));
    browser->setFocus();
    showModal();
}

namespace qv::ui {

void setDocumentOpener(DocumentOpener opener) { g_opener = std::move(opener); }

void openManual(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    const bool opened = g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
    if (opened) return;
    // The window can live on the stack because showModal() returns only after it has been closed;
    // the desktop's program is not involved any more.
    TczscForm window;
    window.showManual(path);
}

} // namespace qv::ui
