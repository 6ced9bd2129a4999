/*
 * Lets the user pick a file, see what importing it would do and then import it, and also writes
 * the member list out to a file. In the import dialog a chosen file is loaded into m_source,
 * checked into m_plan and shown through a table model that points at the plan's lines. Changing an
 * option plans again from the loaded source, so the grid, the counts and the import button follow
 * the current choices. Planning and importing report to one shared progress pointer, which is set
 * only while such a run lasts. The export runs on a worker behind a progress window.
 */
#include "members/member_import_ui.h"

#include "data/OstrelDM.h"
#include "data/values.h"
#include "members/member_export.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_runner.h"
#include "widgets/messages.h"
#include "widgets/file_dialogs.h"
#include "widgets/progress_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

// The preview rows, optionally only those of one action.
class ImportPreviewModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps the pointer, not a copy, and records which indexes pass the filter; a negative action
    // lets every line through. For lines Add, Refuse, Add, action 4 (Refuse) gives m_rows {1} and
    // -1 gives {0, 1, 2}. It must be called again whenever the vector's contents change, since
    // data() looks up the stored indexes without checking them against the new size.
    void setLines(const QVector<qv::ImportLine>* lines, int action)
    {
        beginResetModel();
        m_lines = lines;
        m_rows.clear();
        if (lines)
            for (int i = 0; i < lines->size(); ++i)
                if (action < 0 || int(lines->at(i).action) == action) m_rows.append(i);
        endResetModel();
    }
    // A valid parent has no children, which keeps the model a flat table.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !m_lines) return {};
        const qv::ImportLine& l = m_lines->at(m_rows.at(index.row()));
        // Only the note column has a tooltip, so a reason wider than the column can still be read
        // in full.
        if (role == Qt::ToolTipRole) return index.column() == 5 && !l.note.isEmpty() ? QVariant(l.note) : QVariant();
        switch (index.column()) {
        case 0: return l.item ? QStringLiteral("计次项目") : QStringLiteral("会员资料");
        case 1: return l.row;
        case 2: return qv::actionText(l.action);
        case 3: return l.card;
        case 4: return l.name;
        default: return l.note;
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal) return {};
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole) return {};
        static const QStringList titles{QStringLiteral("来源"), QStringLiteral("行号"), QStringLiteral("处理"), QStringLiteral("会员卡号"),
                                        QStringLiteral("会员姓名"), QStringLiteral("说明")};
        return titles.value(section);
    }

private:
    // Not owned: it points at the lines of the dialog's m_plan, or is null while no file is
    // loaded.
    const QVector<qv::ImportLine>* m_lines = nullptr;
    // Grid row to index in m_lines; data() goes through it, so filtering copies no lines.
    QVector<int> m_rows;
};

MemberImportDialog::MemberImportDialog(QWidget* parent) : QvDialog(QStringLiteral("导入会员"), parent)
{
    setObjectName(QStringLiteral("memberImportDialog"));
    fileEdit = new QLineEdit(this);
    fileEdit->setReadOnly(true);
    fileEdit->setMinimumWidth(560);
    chooseFileButton = new QPushButton(QStringLiteral("选择文件…"), this);
    skipExistingRadio = new QRadioButton(QStringLiteral("跳过"), this);
    updateExistingRadio = new QRadioButton(QStringLiteral("用文件中的资料修改"), this);
    skipExistingRadio->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(skipExistingRadio);
    group->addButton(updateExistingRadio);
    createMissingCheck = new QCheckBox(QStringLiteral("创建文件中有而系统中没有的会员卡等级和优惠方式"), this);
    summaryLabel = new QLabel(QStringLiteral("请选择要导入的Excel工作簿（.xlsx）或CSV文件（.csv）。"), this);
    summaryLabel->setWordWrap(true);
    summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summaryLabel->setMinimumHeight(90);
    summaryLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    showCombo = new QComboBox(this);
    // The order is tied to RowAction: entry 0 shows everything and entry i shows the action with
    // value i - 1. A new action needs its entry at the same place here.
    showCombo->addItems({QStringLiteral("全部"), QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("无变化"), QStringLiteral("跳过"),
                         QStringLiteral("拒绝")});
    previewGrid = new DataGrid(this);
    previewGrid->setObjectName(QStringLiteral("previewGrid"));
    previewGrid->setAccessibleName(QStringLiteral("导入预览"));
    m_model = new ImportPreviewModel(this);
    previewGrid->setModel(m_model);
    previewGrid->setMinimumSize(860, 320);
    previewGrid->setColumnWidth(0, 70);
    previewGrid->setColumnWidth(1, 60);
    previewGrid->setColumnWidth(2, 60);
    previewGrid->setColumnWidth(3, 110);
    previewGrid->setColumnWidth(4, 100);
    previewGrid->horizontalHeader()->setStretchLastSection(true);
    importButton = new QPushButton(QStringLiteral("导入"), this);
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    // Without this, Enter pressed elsewhere in the dialog could trigger one of these buttons.
    importButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);
    // Stays off until showPlan() finds a plan that can run and has members to write.
    importButton->setEnabled(false);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(qv::ui::captionFor(fileEdit, QStringLiteral("文件："), this));
    fileRow->addWidget(fileEdit, 1);
    fileRow->addWidget(chooseFileButton);
    auto* existingRow = new QHBoxLayout;
    existingRow->addWidget(new QLabel(QStringLiteral("已有的会员卡号："), this));
    existingRow->addWidget(skipExistingRadio);
    existingRow->addWidget(updateExistingRadio);
    existingRow->addStretch();
    auto* showRow = new QHBoxLayout;
    showRow->addWidget(qv::ui::captionFor(showCombo, QStringLiteral("显示："), this));
    showRow->addWidget(showCombo);
    showRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(importButton);
    buttons->addWidget(closeButton);
    auto* col = new QVBoxLayout(this);
    col->addLayout(fileRow);
    col->addLayout(existingRow);
    col->addWidget(createMissingCheck);
    col->addWidget(summaryLabel);
    col->addLayout(showRow);
    col->addWidget(previewGrid, 1);
    col->addLayout(buttons);

    // The signals are connected after the widgets are filled: adding the first combo entries
    // already changes its current index, and that handler needs m_model, which is created later
    // than the combo.
    connect(chooseFileButton, &QPushButton::clicked, this, &MemberImportDialog::chooseFileClicked);
    // One radio button is enough: the two exclude each other, so this one toggles on a switch in
    // either direction. Before a file is loaded there is nothing to plan again.
    connect(updateExistingRadio, &QRadioButton::toggled, this, [this] { if (m_loaded) previewClicked(); });
    connect(createMissingCheck, &QCheckBox::toggled, this, [this] { if (m_loaded) previewClicked(); });
    connect(showCombo, &QComboBox::currentIndexChanged, this, [this](int i) { m_model->setLines(&m_plan.lines, i - 1); });
    connect(importButton, &QPushButton::clicked, this, &MemberImportDialog::importClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    finishSetup(false);
}

MemberImportDialog::~MemberImportDialog() = default;

// Read from the widgets on each call. Because a change of option plans again, the options passed
// to the import are those m_plan was made with.
qv::ImportOptions MemberImportDialog::options() const
{
    qv::ImportOptions o;
    o.existing = updateExistingRadio->isChecked() ? qv::ExistingCards::Update : qv::ExistingCards::Skip;
    o.createMissing = createMissingCheck->isChecked();
    return o;
}

// The progress callback of both planning and importing; returning false asks the run to cancel.
// With no progress dialog set it lets the run go on.
bool MemberImportDialog::step(int done, int total)
{
    if (!progress) return true;
    // A maximum of 0 would turn the bar into a busy indicator, so an empty run counts as one step.
    progress->setMaximum(qMax(total, 1));
    progress->setValue(done);
    if (progressTick) progressTick();
    // The run occupies this thread, so a click on the cancel button is only delivered when events
    // are processed here, before the flag is read.
    QApplication::processEvents();
    return !progress->wasCanceled();
}

void MemberImportDialog::chooseFileClicked()
{
    QFileDialog dlg(this, QStringLiteral("选择要导入的文件"));
    dlg.setObjectName(QStringLiteral("importFileDialog"));
    qv::ui::prepareFileDialog(dlg);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters({QStringLiteral("Excel工作簿或CSV文件 (*.xlsx *.csv *.txt)"), QStringLiteral("所有文件 (*)")});
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Starts in the documents folder if it exists, otherwise in the home folder.
    dlg.setDirectory(!docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath());
    if (qv::ui::runModal(&dlg) != QDialog::Accepted) return;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return;
    setFile(files.first());
}

// Drops everything known of the previous file before reading the new one, so a failed read leaves
// no old plan that could still be imported. The model is detached because its row indexes belonged
// to the old lines.
void MemberImportDialog::setFile(const QString& path)
{
    fileEdit->setText(QDir::toNativeSeparators(path));
    m_loaded = false;
    m_plan = qv::ImportPlan();
    m_source = qv::ImportSource();
    m_model->setLines(nullptr, -1);
    importButton->setEnabled(false);
    summaryLabel->setText(QStringLiteral("正在读取文件…"));
    QString error;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = qv::loadImportSource(path, &m_source, &error);
        // Restored before the error box opens, so the box isn't shown under a wait cursor.
        QApplication::restoreOverrideCursor();
        if (!ok) {
            summaryLabel->setText(error);
            qv::ui::showError(error);
            return;
        }
    }
    // Set only after a successful read; from here on the option widgets trigger a new preview.
    m_loaded = true;
    previewClicked();
}

// Plans again from the source already in memory, without reading the file a second time. A
// database error becomes a plan with only its error set, which showPlan() displays like any other
// refused file.
void MemberImportDialog::previewClicked()
{
    if (!m_loaded) return;
    QProgressDialog dlg(QStringLiteral("正在检查文件中的会员资料…"), QStringLiteral("取消"), 0, 1, this);
    dlg.setWindowTitle(QStringLiteral("导入会员"));
    dlg.setWindowModality(Qt::WindowModal);
    dlg.setMinimumDuration(300);
    progress = &dlg;
    try {
        m_plan = qv::planImport(mainDb(), m_source, options(), [this](int done, int total) { return step(done, total); });
    } catch (const qv::DbError& e) {
        m_plan = qv::ImportPlan();
        m_plan.error = e.text();
    }
    // The dialog lives on this stack frame, so the pointer is cleared before it goes out of scope.
    progress = nullptr;
    showPlan();
}

// Turns m_plan into the summary text, the grid filter and the state of the import button. For a
// plan without an error, the indented lines at the end of the summary are cut: "A", "  x", "  y"
// leaves "A". It must run after each change of m_plan, since it also refills the model.
void MemberImportDialog::showPlan()
{
    QString text = qv::planSummary(m_plan, options());
    if (m_plan.error.isEmpty()) {
        // The refused rows are in the grid; the summary keeps to the counts.
        QStringList lines = text.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().startsWith(QLatin1String("  "))) lines.removeLast();
        if (!m_source.itemsOrigin.isEmpty()) lines.prepend(QStringLiteral("计次项目来自") + m_source.itemsOrigin + QStringLiteral("。"));
        if (m_plan.refusals > 0) lines << QStringLiteral("有被拒绝的行时不能导入：请按“说明”改正文件后重新选择文件。");
        text = lines.join(QLatin1Char('\n'));
    }
    summaryLabel->setText(text);
    // Refused rows are shown first when there are any: Refuse is 4, so entry 5 is selected;
    // otherwise entry 0 shows all.
    const int show = m_plan.refusals > 0 ? int(qv::RowAction::Refuse) + 1 : 0;
    if (showCombo->currentIndex() != show) showCombo->setCurrentIndex(show);  // refills the grid
    else m_model->setLines(&m_plan.lines, show - 1);
    // A plan in which every member is skipped or unchanged is importable but leaves the button
    // off.
    importButton->setEnabled(m_plan.importable() && m_plan.adds + m_plan.changes > 0);
}

void MemberImportDialog::importClicked()
{
    if (!m_plan.importable()) return;
    QString question = QStringLiteral("确定导入吗？将新增会员%1位").arg(m_plan.adds);
    if (m_plan.changes > 0) question += QStringLiteral("，修改会员%1位").arg(m_plan.changes);
    if (!m_plan.newLevels.isEmpty() || !m_plan.newModes.isEmpty()) question += QStringLiteral("，并新建会员卡等级或优惠方式");
    if (!qv::ui::askOkCancel(question + QStringLiteral("。"))) return;
    QProgressDialog dlg(QStringLiteral("正在导入会员…"), QStringLiteral("取消"), 0, 1, this);
    dlg.setWindowTitle(QStringLiteral("导入会员"));
    dlg.setWindowModality(Qt::WindowModal);
    dlg.setMinimumDuration(0);
    progress = &dlg;
    // m_plan goes along as the preview the user agreed to, so the import can tell when the members
    // have changed since. It isn't modified here, and after a cancel or a failure the dialog stays
    // open with it.
    const qv::ImportOutcome r = qv::runImport(mainDb(), m_source, options(), &m_plan, [this](int done, int total) { return step(done, total); });
    progress = nullptr;
    // Closed first, so that the progress dialog doesn't stay up behind the message boxes below.
    dlg.close();
    if (r.cancelled) {
        qv::ui::showNotice(QStringLiteral("导入已取消，数据库没有任何改动。"));
        return;
    }
    if (!r.done) {
        qv::ui::showError(r.error);
        return;
    }
    // Set only once the import is committed; openMemberImport() reads it after the dialog has
    // closed.
    m_imported = true;
    // Counts come from the plan carried out in the transaction, not from the preview.
    QString done = QStringLiteral("导入完成：新增会员%1位").arg(r.plan.adds);
    if (r.plan.changes > 0) done += QStringLiteral("，修改会员%1位").arg(r.plan.changes);
    qv::ui::showSuccess(done + QStringLiteral("。"));
    accept();
}

namespace qv::ui {

// True only when an import was committed, not merely when the dialog was closed.
bool openMemberImport(QWidget* parent)
{
    MemberImportDialog dlg(parent);
    dlg.showModal();
    return dlg.imported();
}

void exportMemberList(QWidget* parent, const QString& filterText)
{
    QFileDialog dlg(parent, QStringLiteral("导出会员"));
    dlg.setObjectName(QStringLiteral("exportFileDialog"));
    qv::ui::prepareFileDialog(dlg);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, through the message boxes
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    const QString xlsxFilter = QStringLiteral("Excel工作簿 (*.xlsx)"), csvFilter = QStringLiteral("CSV文件 (*.csv)");
    dlg.setNameFilters({xlsxFilter, csvFilter});
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dlg.setDirectory(!docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath());
    dlg.selectFile(QStringLiteral("会员资料.xlsx"));
    if (runModal(&dlg) != QDialog::Accepted) return;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return;
    QString path = files.first();
    // Any ending other than xlsx or csv is kept and the chosen filter's ending added: "list.v2"
    // becomes "list.v2.xlsx". This comes before the check for an existing file, which has to look
    // at the final name.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("csv"))
        path += dlg.selectedNameFilter() == csvFilter ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    if (QFileInfo::exists(path) && !askOkCancel(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)))) return;
    // A large list takes seconds: written on a worker while the progress window paints.
    ExportOutcome r;
    ProgressWindow progress;
    progress.begin(QStringLiteral("导出会员"), QStringLiteral("正在导出会员，请稍候......"), false);
    // The lambda captures locals by reference and r is read right afterwards, so this call must
    // not return before the work is finished.
    progress.runOnWorker([&](Progress&) { r = exportMembers(mainDb(), path, filterText); });
    progress.end();
    if (!r.done) {
        showError(r.error);
        return;
    }
    // The path is inserted last, so a "%1" in a file name isn't taken for a placeholder.
    QString text = QStringLiteral("已导出会员%1位到“%2”").arg(r.members).arg(QDir::toNativeSeparators(path));
    // A separate items file is named in the message; without one, the items counted are in the
    // exported file itself.
    if (!r.itemsFile.isEmpty()) text += QStringLiteral("，计次项目%1项到“%2”").arg(r.items).arg(QDir::toNativeSeparators(r.itemsFile));
    else if (r.items > 0) text += QStringLiteral("（含计次项目%1项）").arg(r.items);
    showSuccess(text + QStringLiteral("。"));
}

} // namespace qv::ui
