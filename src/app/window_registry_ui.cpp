#include "app/window_registry.h"

#include "app/TLoginForm.h"
#include "app/TbqxxForm.h"
#include "app/TchangemmForm.h"
#include "app/TczszForm.h"
#include "app/TgzrysingleForm.h"
#include "app/TmainForm.h"
#include "app/TreloginForm.h"
#include "app/TsrfForm.h"
#include "app/TuserinfoForm.h"
#include "app/TxtjsForm.h"
#include "app/integrity_check_ui.h"
#include "checkout/TgzdForm.h"
#include "checkout/ThythForm.h"
#include "checkout/TxfcsForm.h"
#include "checkout/TxfcssForm.h"
#include "checkout/TlhjzForm.h"
#include "checkout/TtcszForm.h"
#include "checkout/TxjjzForm.h"
#include "checkout/TxzxfspForm.h"
#include "checkout/TygszForm.h"
#include "checkout/TygtcForm.h"
#include "checkout/TzdydjForm.h"
#include "checkout/TzjhyxfForm.h"
#include "goods/TspjthForm.h"
#include "maintenance/TbackupForm.h"
#include "maintenance/TrestoreForm.h"
#include "maintenance/TselctdirectoryForm.h"
#include "maintenance/TsjqlForm.h"
#include "maintenance/TsjysForm.h"
#include "maintenance/TysgcForm.h"
#include "goods/TsplbForm.h"
#include "goods/TspszForm.h"
#include "members/TczkdjForm.h"
#include "members/ThyhkForm.h"
#include "members/ThyjcczForm.h"
#include "members/ThykxxForm.h"
#include "members/ThykzzForm.h"
#include "members/ThymmForm.h"
#include "members/ThyxfForm.h"
#include "members/ThyxxForm.h"
#include "members/TjcxfForm.h"
#include "members/TphotoForm.h"
#include "members/TyhfsForm.h"
#include "points/TdhslForm.h"
#include "points/TdhspForm.h"
#include "points/TxzdhspForm.h"
#include "reminders/TdqtxForm.h"
#include "reminders/TdqtxszForm.h"
#include "reminders/TmrtxForm.h"
#include "reminders/TtxnrForm.h"
#include "reminders/TtxnrglForm.h"
#include "reports/TdhsptjForm.h"
#include "reports/ThycztjForm.h"
#include "reports/ThyqktjForm.h"
#include "reports/ThyxftjForm.h"
#include "reports/TkcsptjForm.h"
#include "reports/TspxftjForm.h"
#include "reports/TtjbbForm.h"
#include "reports/TygtctjForm.h"
#include "reports/TzhtjForm.h"
#include "widgets/input_conventions.h"

#include <QList>
#include <functional>

namespace qv::ui {

namespace {
// How to take each window down again, newest first.
QList<std::function<void()>>& created()
{
    static QList<std::function<void()>> list;
    return list;
}

template <class Form>
void make(Form*& global)
{
    global = new Form;
    created().append([&global] { delete global; global = nullptr; });
}
} // namespace

void createAllWindows()
{
    // The order is fixed: the login window first (it becomes the principal window), then the
    // main window, whose creation opens its lists, then the dialogs. A window of a later part of
    // the program takes its numbered place in this list.
    qv::ui::installEnterPressesButtons();
    make(LoginForm);        // 1  欢迎使用Quorvia会员管理系统
    LoginForm->FormCreate();
    make(mainForm);         // 2  Quorvia会员管理系统
    mainForm->FormCreate();
    make(tjbbForm);         // 3  统计报表
    make(userinfoForm);     // 4  用户信息设置
    make(xtjsForm);         // 5  软件简介
    make(bqxxForm);         // 6  版权信息
    make(changemmForm);     // 7  更改密码
    make(reloginForm);      // 8  重新登陆
    make(czszForm);         // 9  操作人员权限设置
    make(gzrysingleForm);   // 10 操作人员
    make(sjysForm);         // 11 数据压缩
    make(backupForm);       // 12 数据备份
    make(restoreForm);      // 13 数据恢复
    make(selctdirectoryForm);  // 14 硬盘备份路径选择
    make(sjqlForm);         // 15 数据清理
    make(ysgcForm);         // 16 压缩数据
    // 17–72 member, goods, checkout, reminder and statistics windows
    make(czkdjForm);        // 17 储值卡等级设置
    make(yhfsForm);         // 18 优惠方式设置
    make(splbForm);         // 19 商品类别设置
    make(dhspForm);         // 20 兑换商品设置
    make(spszForm);         // 21 商品信息设置
    make(spjthForm);        // 22 商品进退货
    make(ygszForm);         // 23 员工设置
    make(hyxxForm);         // 24 会员基本信息
    make(hymmForm);         // 25 会员密码
    make(hyxfForm);         // 26 会员续费
    make(hykxxForm);        // 27 会员卡信息
    make(hykzzForm);        // 28 会员卡转帐
    make(hyhkForm);         // 29 会员换卡
    make(dqtxszForm);       // 30 到期提醒设置
    make(txnrForm);         // 31 添加提醒内容
    make(txnrglForm);       // 32 提醒内容过滤
    make(dqtxForm);         // 33 到期提醒查看
    // 35 打印预览 is made afresh for each report; the statistics reports (36, 47–50, 53, 55, 56,
    // 58, 59, 61) are report definitions built when printed.
    make(hyqktjForm);       // 37 会员情况统计
    make(xzdhspForm);       // 38 选择兑换商品
    make(dhslForm);         // 39 修改兑换商品
    make(zjhyxfForm);       // 40 会员消费
    make(ygtcForm);         // 41 员工提成
    make(tcszForm);         // 42 多员工提成设置
    make(xzxfspForm);       // 43 选择消费商品
    make(zdydjForm);        // 44 自定义单价
    make(hythForm);         // 45 会员退货
    make(hyxftjForm);       // 46 会员消费统计
    make(hycztjForm);       // 51 会员充值统计
    make(dhsptjForm);       // 52 兑换商品统计
    make(kcsptjForm);       // 54 库存商品统计
    make(spxftjForm);       // 57 商品消费统计
    make(zhtjForm);         // 60 综合统计
    make(ygtctjForm);       // 62 员工提成统计
    make(xjjzForm);         // 63 付款
    make(mrtxForm);         // 64 每日提醒
    make(lhjzForm);         // 65 联合结帐
    make(gzdForm);          // 66 挂帐单
    make(photoForm);        // 68 会员照片
    make(jcxfForm);         // 69 计次续费
    make(hyjcczForm);       // 70 会员计次充值
    make(xfcsForm);         // 71 消费次数
    make(xfcssForm);        // 72 计次消费
    make(srfForm);          // 73 设置输入法
}

void destroyAllWindows()
{
    cancelIntegrityCheck();
    for (auto it = created().rbegin(); it != created().rend(); ++it) (*it)();
    created().clear();
}

} // namespace qv::ui
