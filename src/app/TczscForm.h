#pragma once
// 操作手册: the manual readme.htm. The desktop's program for it opens it; on a computer without a
// browser the manual is shown in this window of the program instead.
#include "widgets/dialog_base.h"

#include <functional>

class QPushButton;
class QTextBrowser;
class QUrl;

class TczscForm : public QvDialog {
    Q_OBJECT
public:
    explicit TczscForm(QWidget* parent = nullptr);
    // Loads the manual file (its pictures and links relative to it) and shows it modally.
    void showManual(const QString& path);

    QTextBrowser* browser;
    QPushButton* closeButton;
};

namespace qv::ui {
// Opens the manual file with the desktop's program; when none takes it, in TczscForm.
void openManual(const QString& path);
// The seam for the desktop: returns whether a program took the document. Empty: the desktop's own.
using DocumentOpener = std::function<bool(const QUrl&)>;
void setDocumentOpener(DocumentOpener opener);
} // namespace qv::ui
