// The rights window keeps the logged-in operator from deleting himself.
#include "app/TLoginForm.h"
#include "app/TczszForm.h"
#include "app/TmainForm.h"
#include "app/operators.h"
#include "app/session.h"
#include "data/OstrelDM.h"
#include "support/ui_support.h"
#include "widgets/data_grid.h"

#include <QPushButton>

using namespace qv;

// Adds nothing to UiFixture; it only gives these tests their own group name.
class RightsWindow : public test::UiFixture {};

TEST_F(RightsWindow, TheLoggedInOperatorIsRefusedDeletingHimselfWithoutAQuestion)
{
    ASSERT_FALSE(addOperator(data->db(), "小李", "1", "1"));
    ASSERT_FALSE(addOperator(data->db(), "小王", "1", "1"));
    // New operators start with every right unticked, so 小李 gets this one directly; the last check
    // expects it to survive the refused deletion.
    data->db().exec("update [工作人员操作权限] set [操作权限]=1 where [操作人员]='小李' and [系统功能名称]='操作权限'");
    LoginForm->FormCreate();  // the login list shows the new operators
    login("小李", "1");
    ASSERT_EQ(currentOperator(), "小李");
    messages.clear();
    // Plays the user inside the rights window, so it must be registered before RightsClick opens
    // it.
    scripts["czszForm"] = [this](QDialog* d) {
        auto* f = static_cast<TczszForm*>(d);
        DataSet* ops = f->operatorsGrid->dataSet();
        EXPECT_EQ(ops->text("操作人员"), "小李");
        f->deleteButton->click();
        EXPECT_EQ(ops->recordCount(), 2);
        // Record numbers start at 0, so 1 is the second row, 小王.
        ops->setRecNo(1);
        f->deleteButton->click();  // another operator goes after the question
        EXPECT_EQ(ops->recordCount(), 1);
        return QDialog::Rejected;
    };
    mainForm->RightsClick();
    // One refusal and one question: 小李 is refused before any question is asked. No answer is
    // queued, so the question about 小王 gets the fixture's default, OK.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, "不能删除当前登录的操作员！");
    EXPECT_EQ(messages[0].icon, ui::MessageIcon::Notice);
    EXPECT_EQ(messages[1].text, "您确定删除本记录吗？");
    EXPECT_EQ(operatorNames(data->db()), QStringList({"超级用户", "小李"}));
    EXPECT_TRUE(operatorHasRight(data->db(), "小李", "操作权限"));
}
