#include "maintenance/TselctdirectoryForm.h"

#include <QDir>
#include <QFileInfo>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TselctdirectoryForm* selctdirectoryForm = nullptr;

TselctdirectoryForm::TselctdirectoryForm(QWidget* parent) : QvDialog(QStringLiteral("硬盘备份路径选择"), parent)
{
    setObjectName(QStringLiteral("selctdirectoryForm"));
    auto* group = new QGroupBox(QStringLiteral("选择路径"), this);
    folders = new QFileSystemModel(this);
    folders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    folders->setReadOnly(true);
    static QFileIconProvider systemIcons;  // outlives every model that uses it
    folders->setIconProvider(&systemIcons);  // the system's folder and drive icons
    // The top of the tree holds the drives (the file system's root elsewhere), as a desktop does.
    folders->setRootPath(QString());
    folderTree = new QTreeView(group);
    folderTree->setModel(folders);
    for (int c = 1; c < folders->columnCount(); ++c) folderTree->hideColumn(c);
    folderTree->header()->hide();
    folderTree->setFixedSize(360, 320);
    folderTree->setAccessibleName(QStringLiteral("选择路径"));
    auto* gl = new QVBoxLayout(group);
    gl->addWidget(folderTree);
    auto* l = new QVBoxLayout(this);
    l->addWidget(group);
    l->addLayout(okCancelRow(okButton, cancelButton));
    connect(okButton, &QPushButton::clicked, this, &TselctdirectoryForm::okClicked);
    connect(folderTree, &QTreeView::doubleClicked, folderTree, &QTreeView::expand);
    // Folders are read in the background: keep the chosen one in view as its parents fill in.
    connect(folders, &QFileSystemModel::directoryLoaded, this, [this] {
        if (folderTree->currentIndex().isValid()) folderTree->scrollTo(folderTree->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    finishSetup(false);
}

void TselctdirectoryForm::openFor(QLineEdit* pathBox)
{
    m_target = pathBox;
    const QString typed = pathBox ? QDir::fromNativeSeparators(pathBox->text()) : QString();
    // The nearest folder of the typed path that exists, or the home folder.
    QString start = typed.isEmpty() ? QDir::homePath() : typed;
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString up = QFileInfo(start).absolutePath();
        start = (up == start) ? QString() : up;
    }
    selectFolder(start.isEmpty() ? QDir::homePath() : start);
    showModal();
}

void TselctdirectoryForm::selectFolder(const QString& folder)
{
    const QModelIndex index = folders->index(QDir::cleanPath(folder));
    if (!index.isValid()) return;
    folderTree->setCurrentIndex(index);
    folderTree->scrollTo(index);
    folderTree->expand(index);
}

QString TselctdirectoryForm::selectedFolder() const
{
    const QModelIndex index = folderTree->currentIndex();
    return index.isValid() ? QDir::toNativeSeparators(folders->filePath(index)) : QString();
}

void TselctdirectoryForm::okClicked()
{
    const QString folder = selectedFolder();
    if (m_target && !folder.isEmpty()) m_target->setText(folder);
    accept();
}
