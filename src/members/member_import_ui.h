#pragma once
// The import window of the member page (导入会员): the file, the choice for cards that exist, the
// option to create unknown levels and modes, the preview of every row, and the import with a
// progress window that can be cancelled before anything is committed. Also the export of the
// member list (导出会员).
#include "members/member_import.h"
#include "widgets/dialog_base.h"

#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class ImportPreviewModel;

class MemberImportDialog : public QvDialog {
    Q_OBJECT
public:
    explicit MemberImportDialog(QWidget* parent = nullptr);
    ~MemberImportDialog() override;

    // Reads the file and shows its preview (what 选择文件 does once a file is chosen).
    void setFile(const QString& path);
    bool imported() const { return m_imported; }

    QLineEdit* fileEdit;
    QPushButton* chooseFileButton;
    QRadioButton* skipExistingRadio;
    QRadioButton* updateExistingRadio;
    QCheckBox* createMissingCheck;
    QLabel* summaryLabel;
    QComboBox* showCombo;
    DataGrid* previewGrid;
    QPushButton* importButton;
    QPushButton* closeButton;
    // The progress window of the step under way (null between steps); tests cancel through it.
    QProgressDialog* progress = nullptr;
    // Called at every progress step (tests use it to press 取消 while a step runs).
    std::function<void()> progressTick;

    void chooseFileClicked();
    void previewClicked();
    void importClicked();

private:
    qv::ImportOptions options() const;
    bool step(int done, int total);
    void showPlan();

    qv::ImportSource m_source;
    bool m_loaded = false;
    qv::ImportPlan m_plan;
    ImportPreviewModel* m_model;
    bool m_imported = false;
};

namespace qv::ui {
// 导入会员: opens the import window; true when members were imported.
bool openMemberImport(QWidget* parent);
// 导出会员: asks for the file (.xlsx or .csv) and writes the members the list shows.
void exportMemberList(QWidget* parent, const QString& filterText);
}
