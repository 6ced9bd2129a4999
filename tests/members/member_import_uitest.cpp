#include "app/TmainForm.h"
#include "data/OstrelDM.h"
#include "members/member_import_ui.h"
#include "members/member_list_page.h"
#include "members/member_records.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

using namespace qv;
using qv::ui::MessageIcon;

namespace {
MemberListPage* openMemberPage()
{
    mainForm->switchMode(2);
    auto* page = static_cast<MemberListPage*>(mainForm->page(1));
    page->openLists();
    return page;
}
int members() { return mainDb().scalar("select count(*) from [会员信息]").toInt(); }
} // namespace

class MemberImportWindow : public test::UiFixture {
protected:
    QString csv(const QString& name, const QString& text)
    {
        const QString path = data->dir() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("\xEF\xBB\xBF" + text.toUtf8());
        return path;
    }
};

TEST_F(MemberImportWindow, TheFileIsPreviewedThenImportedAndTheListShowsItsMembers)
{
    const QString path = csv("m.csv", "卡号,姓名,余额,爱好\n1001,张三,100,游泳\n1002,李四,0,\n");
    login();
    MemberListPage* page = openMemberPage();
    scripts["memberImportDialog"] = [&](QDialog* d) {
        auto* dlg = static_cast<MemberImportDialog*>(d);
        EXPECT_FALSE(dlg->importButton->isEnabled());
        dlg->setFile(path);
        EXPECT_TRUE(dlg->summaryLabel->text().contains("新增会员：2位（期初余额合计100.00元，计次项目0项）"));
        EXPECT_TRUE(dlg->summaryLabel->text().contains("未识别的列（不导入）：爱好"));
        EXPECT_EQ(dlg->previewGrid->model()->rowCount(), 2);
        EXPECT_EQ(dlg->previewGrid->model()->index(1, 3).data().toString(), "1002");
        EXPECT_EQ(dlg->previewGrid->model()->index(1, 2).data().toString(), "新增");
        EXPECT_EQ(members(), 1);  // nothing written by the preview
        EXPECT_TRUE(dlg->importButton->isEnabled());
        dlg->importButton->click();
        return dlg->result();
    };
    page->importButton->click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, "确定导入吗？将新增会员2位。");
    EXPECT_EQ(messages[1].text, "导入完成：新增会员2位。");
    EXPECT_EQ(messages[1].icon, MessageIcon::Success);
    EXPECT_EQ(members(), 3);
    EXPECT_EQ(OstrelDMForm->ADODS_hyxx.recordCount(), 3);
    EXPECT_TRUE(OstrelDMForm->ADODS_hyxx.locate("会员卡号", "1001"));
}

TEST_F(MemberImportWindow, RefusedRowsAreShownAndTheImportWaitsUntilTheFileIsRight)
{
    const QString path = csv("m.csv", "卡号,姓名,等级\n1001,张三,银卡\n1002,李四,\n");
    login();
    MemberListPage* page = openMemberPage();
    scripts["memberImportDialog"] = [&](QDialog* d) {
        auto* dlg = static_cast<MemberImportDialog*>(d);
        dlg->setFile(path);
        EXPECT_FALSE(dlg->importButton->isEnabled());
        EXPECT_EQ(dlg->showCombo->currentText(), "拒绝");  // the refusals first
        EXPECT_EQ(dlg->previewGrid->model()->rowCount(), 1);
        EXPECT_EQ(dlg->previewGrid->model()->index(0, 1).data().toInt(), 2);
        EXPECT_EQ(dlg->previewGrid->model()->index(0, 5).data().toString(), "会员卡等级“银卡”不存在");
        dlg->showCombo->setCurrentText("全部");
        EXPECT_EQ(dlg->previewGrid->model()->rowCount(), 2);
        // Asked for, the level is created and the file can be imported.
        dlg->createMissingCheck->setChecked(true);
        EXPECT_TRUE(dlg->summaryLabel->text().contains("将新建的会员卡等级：银卡"));
        EXPECT_TRUE(dlg->importButton->isEnabled());
        dlg->createMissingCheck->setChecked(false);
        EXPECT_FALSE(dlg->importButton->isEnabled());
        dlg->closeButton->click();
        return dlg->result();
    };
    page->importButton->click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(members(), 1);

    // A file that cannot be read: its reason, in the window and in a message.
    scripts["memberImportDialog"] = [&](QDialog* d) {
        auto* dlg = static_cast<MemberImportDialog*>(d);
        dlg->setFile(csv("titles.csv", "卡号,姓名\n"));
        EXPECT_EQ(dlg->summaryLabel->text(), "文件中只有标题行，没有会员资料。");
        EXPECT_FALSE(dlg->importButton->isEnabled());
        return int(QDialog::Rejected);
    };
    page->importButton->click();
    EXPECT_TRUE(messages.isEmpty());  // a preview's refusal is shown in the window
}

TEST_F(MemberImportWindow, CancelInTheProgressWindowWritesNothing)
{
    const QString path = csv("m.csv", "卡号,姓名,余额\n1001,张三,100\n1002,李四,0\n");
    login();
    MemberListPage* page = openMemberPage();
    scripts["memberImportDialog"] = [&](QDialog* d) {
        auto* dlg = static_cast<MemberImportDialog*>(d);
        dlg->setFile(path);
        dlg->progressTick = [dlg] { if (dlg->progress) dlg->progress->cancel(); };
        dlg->importButton->click();
        EXPECT_FALSE(dlg->imported());
        return int(QDialog::Rejected);
    };
    page->importButton->click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].text, "导入已取消，数据库没有任何改动。");
    EXPECT_EQ(members(), 1);
    EXPECT_EQ(mainDb().scalar("select count(*) from [会员充值]").toInt(), 0);
}

TEST_F(MemberImportWindow, ExportWritesTheMembersTheSearchShows)
{
    for (const auto& [card, name] : {std::pair{"1001", "张三"}, std::pair{"1002", "李四"}, std::pair{"1003", "张五"}}) {
        MemberEntry e;
        e.card = card; e.name = name; e.level = "普通会员"; e.mode = "不优惠"; e.joined = "2024-05-01";
        ASSERT_FALSE(addMember(mainDb(), e));
    }
    login();
    MemberListPage* page = openMemberPage();
    test::typeText(page->searchEdit, "张");
    page->searchButton->click();
    ASSERT_EQ(OstrelDMForm->ADODS_hyxx.recordCount(), 2);
    const QString path = data->dir() + "/导出.csv";
    scripts["exportFileDialog"] = [&](QDialog* d) {
        auto* f = static_cast<QFileDialog*>(d);
        f->selectNameFilter("CSV文件 (*.csv)");
        f->selectFile(path);
        return int(QDialog::Accepted);
    };
    page->exportButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "已导出会员2位到“" + path + "”。");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("1001,张三,"));
    EXPECT_TRUE(lines[2].startsWith("1003,张五,"));
}
