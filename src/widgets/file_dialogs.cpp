/*
 * Switches a file dialog to Qt's widget version and lays a proxy over its file system model. The
 * proxy rewrites only the display text of the size, type and date columns; names, icons and other
 * roles come unchanged from the source model.
 */
#include "widgets/file_dialogs.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QIdentityProxyModel>

namespace qv::ui {

namespace {

// Columns of the file system model: name, size, type, date modified.
enum Column { Name = 0, Size = 1, Type = 2, Modified = 3 };

QString sizeText(qint64 bytes)
{
    if (bytes < 1024) return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(QString::number(bytes / 1024.0, 'f', 1));
    if (bytes < 1024LL * 1024 * 1024) return QStringLiteral("%1 MB").arg(QString::number(bytes / (1024.0 * 1024), 'f', 1));
    return QStringLiteral("%1 GB").arg(QString::number(bytes / (1024.0 * 1024 * 1024), 'f', 1));
}

class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // The cast gives null when the source is not a file system model; the plain proxy answer
        // is used then.
        if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
        // The file system model understands only its own indexes, so the proxy index is translated
        // before any file query.
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case Size: {
            const QFileInfo info = files->fileInfo(source);
            return info.isDir() ? QString() : sizeText(info.size());
        }
        case Type: {
            const QFileInfo info = files->fileInfo(source);
            if (info.isDir()) return QStringLiteral("文件夹");
            // Only the part after the last dot counts: "a.tar.gz" shows as "GZ 文件".
            const QString suffix = info.suffix().toUpper();
            return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
        }
        case Modified: {
            const QDateTime t = files->lastModified(source);
            return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
        }
        default: return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

void prepareFileDialog(QFileDialog& dialog)
{
    // Must come first: the proxy and the tree view looked up below belong to Qt's widget dialog,
    // not to a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new ChineseFileColumns(&dialog));
    // The date column as wide as a whole date and time.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Measured in the view's own font, plus 24 pixels of room; a column that is already wider
        // is left alone.
        const int width = details->fontMetrics().horizontalAdvance(QStringLiteral("2024-12-31 23:59")) + 24;
        if (details->header()->sectionSize(Modified) < width) details->header()->resizeSection(Modified, width);
    }
}

} // namespace qv::ui
