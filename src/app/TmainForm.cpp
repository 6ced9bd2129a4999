#include "app/TmainForm.h"

#include "app/TLoginForm.h"
#include "app/TbqxxForm.h"
#include "app/TchangemmForm.h"
#include "app/TczszForm.h"
#include "app/TczscForm.h"
#include "app/TreloginForm.h"
#include "app/TsrfForm.h"
#include "app/TuserinfoForm.h"
#include "app/TxtjsForm.h"
#include "app/exit_copy.h"
#include "app/integrity_check_ui.h"
#include "app/main_page.h"
#include "app/other_settings_page.h"
#include "app/rights_ui.h"
#include "app/session.h"
#include "checkout/cashier_front_page.h"
#include "checkout/employees_page.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "goods/goods_page.h"
#include "maintenance/TbackupForm.h"
#include "maintenance/TrestoreForm.h"
#include "maintenance/TsjqlForm.h"
#include "maintenance/TsjysForm.h"
#include "maintenance/clearing_block_ui.h"
#include "maintenance/copy_to_file_ui.h"
#include "maintenance/server_maintenance.h"
#include "members/card_settings_page.h"
#include "members/hierarchy_page.h"
#include "members/member_list_page.h"
#include "points/points_page.h"
#include "reminders/TdqtxForm.h"
#include "reminders/TmrtxForm.h"
#include "reminders/event_reminders_page.h"
#include "reports/ThyqktjForm.h"
#include "reports/TtjbbForm.h"
#include "widgets/messages.h"
#include "widgets/shape_button.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTimer>
#include <QStatusBar>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

TmainForm* mainForm = nullptr;

namespace {
struct ModeInfo {
    const char* right;
    QStringList captions;
    QList<int> pages;  // page each shaped button shows, -1 for the windows it opens
    int entryPage;
};

const ModeInfo& modeInfo(int mode)
{
    static const ModeInfo modes[4] = {
        {"消费开单", {QStringLiteral("消费开单"), QStringLiteral("会员统计")}, {0, -1}, 0},
        {"会员管理", {QStringLiteral("会员管理"), QStringLiteral("会员多级显示")}, {1, 2}, 1},
        {"事件提醒", {QStringLiteral("事件提醒"), QStringLiteral("到期提醒")}, {3, -1}, 3},
        {"系统设置", {QStringLiteral("会员卡设置"), QStringLiteral("商品设置"), QStringLiteral("其它设置"), QStringLiteral("积分设置"), QStringLiteral("员工设置")},
         {4, 5, 6, 7, 8}, 4},
    };
    return modes[qBound(1, mode, 4) - 1];
}

} // namespace

TmainForm::TmainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainForm"));
    setWindowTitle(QStringLiteral("Quorvia会员管理系统"));
    buildMenus();
    buildToolbar();

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    auto* side = new QWidget(central);
    side->setObjectName(QStringLiteral("sidePanel"));
    side->setStyleSheet(QStringLiteral("#sidePanel { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 rgb(225,240,250), stop:1 rgb(190,215,235)); border-radius: 6px; }"));
    side->setFixedWidth(160);
    auto* sideCol = new QVBoxLayout(side);
    sideCol->setContentsMargins(10, 20, 10, 20);
    sideCol->setSpacing(16);
    for (int i = 0; i < 5; ++i) {
        pageButtons[i] = new ShapeButton(QString(), side);
        pageButtons[i]->setObjectName(QStringLiteral("pageButtons%1").arg(i + 1));
        sideCol->addWidget(pageButtons[i]);
        connect(pageButtons[i], &QPushButton::clicked, this, [this, i] { pageButtonClicked(i); });
    }
    sideCol->addStretch();
    row->addWidget(side);

    // The tabs of the page area are never shown: the program alone chooses the page.
    pagesTab = new QStackedWidget(central);
    pagesTab->setObjectName(QStringLiteral("pagesTab"));
    // Each page belongs to the part of the program that fills it.
    m_pages[0] = new CashierFrontPage(pagesTab);
    m_pages[1] = new MemberListPage(pagesTab);
    m_pages[2] = new HierarchyPage(pagesTab);
    m_pages[3] = new EventRemindersPage(pagesTab);
    m_pages[4] = new CardSettingsPage(pagesTab);
    m_pages[5] = new GoodsPage(pagesTab);
    auto* otherSettings = new OtherSettingsPage(pagesTab);
    otherSettings->addBlock(new ClearingBlock);
    m_pages[6] = otherSettings;
    m_pages[7] = new PointsPage(pagesTab);
    m_pages[8] = new EmployeesPage(pagesTab);
    for (MainPage* p : m_pages) pagesTab->addWidget(p);
    row->addWidget(pagesTab, 1);
    setCentralWidget(central);

    for (int i = 0; i < 3; ++i) {
        statusLabels[i] = new QLabel(this);
        statusLabels[i]->setFrameShape(QFrame::StyledPanel);
        statusBar()->addWidget(statusLabels[i], i == 0 ? 2 : 1);
    }
    statusLabels[0]->setText(QStringLiteral(" 欢迎使用Quorvia会员管理系统"));
    statusLabels[1]->setText(QStringLiteral(" 操作人员："));
    statusLabels[2]->setText(QStringLiteral(" 本软件使用单位："));
}

void TmainForm::buildToolbar()
{
    QToolBar* tb = addToolBar(QStringLiteral("工具栏"));
    tb->setObjectName(QStringLiteral("ToolBar1"));
    tb->setMovable(false);
    tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // One icon size for every button: an icon that the style offers only smaller is scaled up, so
    // that all captions sit on one line.
    const QSize iconSize(32, 32);
    tb->setIconSize(iconSize);
    const auto toolIcon = [this, iconSize](QStyle::StandardPixmap sp) {
        const QIcon source = style()->standardIcon(sp);
        QSize largest;
        for (const QSize& s : source.availableSizes())
            if (s.width() > largest.width()) largest = s;
        const QPixmap pm = source.pixmap(largest.isValid() ? largest : iconSize)
                               .scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap square(iconSize);  // a picture that is not square sits centred on the one size
        square.fill(Qt::transparent);
        QPainter(&square).drawPixmap((iconSize.width() - pm.width()) / 2, (iconSize.height() - pm.height()) / 2, pm);
        return QIcon(square);
    };
    const QStringList modes{QStringLiteral("消费开单"), QStringLiteral("会员管理"), QStringLiteral("事件提醒"), QStringLiteral("统计报表"), QStringLiteral("系统设置")};
    const QStyle::StandardPixmap icons[] = {QStyle::SP_DialogApplyButton, QStyle::SP_DirHomeIcon, QStyle::SP_MessageBoxInformation,
                                            QStyle::SP_FileDialogDetailedView, QStyle::SP_ComputerIcon};
    for (int i = 0; i < 5; ++i) {
        modeActions[i] = tb->addAction(toolIcon(icons[i]), modes[i]);
        if (i == 3) connect(modeActions[i], &QAction::triggered, this, &TmainForm::StatisticsClick);
        else connect(modeActions[i], &QAction::triggered, this, [this, i] { switchMode(i < 3 ? i + 1 : 4); });
    }
    tb->addSeparator();
    connect(tb->addAction(toolIcon(QStyle::SP_DialogResetButton), QStringLiteral("更改密码")), &QAction::triggered, this, &TmainForm::ChangePasswordClick);
    connect(tb->addAction(toolIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("用户信息")), &QAction::triggered, this, &TmainForm::UserInfoClick);
    connect(tb->addAction(toolIcon(QStyle::SP_BrowserReload), QStringLiteral("重新登陆")), &QAction::triggered, this, &TmainForm::ReloginClick);
    connect(tb->addAction(toolIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出系统")), &QAction::triggered, this, &TmainForm::requestExit);
}

void TmainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* daily = bar->addMenu(QStringLiteral("日常操作"));
    const QStringList modes{QStringLiteral("消费开单"), QStringLiteral("会员管理"), QStringLiteral("事件提醒"), QStringLiteral("统计报表"), QStringLiteral("系统设置")};
    for (int i = 0; i < 5; ++i) {
        QAction* a = daily->addAction(modes[i]);
        if (i == 3) connect(a, &QAction::triggered, this, &TmainForm::StatisticsClick);
        else connect(a, &QAction::triggered, this, [this, i] { switchMode(i < 3 ? i + 1 : 4); });
    }
    QMenu* maint = bar->addMenu(QStringLiteral("系统维护"));
    connect(maint->addAction(QStringLiteral("操作权限")), &QAction::triggered, this, &TmainForm::RightsClick);
    // Backup, restore, compaction and clearing: each window opens once its right is granted.
    const std::pair<QString, std::function<void()>> maintenance[] = {
        {QStringLiteral("数据备份"), [] { backupForm->openWindow(); }},
        {QStringLiteral("数据恢复"), [] { restoreForm->openWindow(); }},
        {QStringLiteral("数据压缩"), [] { sjysForm->showModal(); }},
        {QStringLiteral("数据清理"), [] { sjqlForm->showModal(); }},
    };
    for (const auto& [f, open] : maintenance) {
        QAction* a = maint->addAction(f);
        a->setObjectName(f);
        connect(a, &QAction::triggered, this, [f, open] {
            if (qv::ui::checkRight(f)) open();
        });
    }
    // On a server: its data into a new file a person can carry (needs the backup right).
    QAction* toFile = maint->addAction(QStringLiteral("复制到新数据文件"));
    toFile->setObjectName(QStringLiteral("复制到新数据文件"));
    connect(maint, &QMenu::aboutToShow, this, [toFile] { toFile->setVisible(mainDb().isServer()); });
    connect(toFile, &QAction::triggered, this, [this] {
        if (qv::ui::checkRight(QStringLiteral("数据备份"))) qv::ui::copyServerToNewFile(this);
    });
    QMenu* about = bar->addMenu(QStringLiteral("版权注册"));
    connect(about->addAction(QStringLiteral("版权信息")), &QAction::triggered, this, [] { bqxxForm->showModal(); });
    connect(about->addAction(QStringLiteral("系统介绍")), &QAction::triggered, this, [] { xtjsForm->showModal(); });
    connect(bar->addAction(QStringLiteral("设置输入法")), &QAction::triggered, this, [] { srfForm->open(); });
    connect(bar->addAction(QStringLiteral("操作手册")), &QAction::triggered, this, &TmainForm::ManualClick);
    connect(bar->addAction(QStringLiteral("退出系统")), &QAction::triggered, this, &TmainForm::requestExit);
}

void TmainForm::FormCreate()
{
    m_mode = 1;
    applyModeButtons();
    showPage(0);
    // No list is read before the login window is on screen: the pages open their lists one at
    // a time while the password is typed (startOpeningLists), and whatever is left when the
    // operator logs in (or a page is shown) is opened then.
    m_listsToOpen = 9;
}

void TmainForm::startOpeningLists()
{
    if (m_listsToOpen > 0) QTimer::singleShot(0, this, &TmainForm::openNextPageLists);
}

void TmainForm::openMainLists()
{
    if (mrtxForm) mrtxForm->cancelReading();
    m_listsToOpen = 0;
    for (MainPage* p : m_pages) p->openLists();
}

void TmainForm::openNextPageLists()
{
    if (m_listsToOpen <= 0) return;
    m_pages[9 - m_listsToOpen--]->openListsSoon();
    if (m_listsToOpen > 0) QTimer::singleShot(0, this, &TmainForm::openNextPageLists);
}

void TmainForm::openPendingLists()
{
    openListsLeftAtLogin();
    for (MainPage* p : m_pages) p->finishLists();
}

void TmainForm::openListsLeftAtLogin()
{
    // A page that reads its list in slices goes on doing so; it is completed when shown.
    while (m_listsToOpen > 0) m_pages[9 - m_listsToOpen--]->openListsSoon();
}

MainPage* TmainForm::page(int index) const { return (index >= 0 && index < 9) ? m_pages[index] : nullptr; }
void TmainForm::showPage(int page)
{
    openListsLeftAtLogin();
    if (page >= 0 && page < 9) m_pages[page]->finishLists();
    pagesTab->setCurrentIndex(page);
}
int TmainForm::currentPage() const { return pagesTab->currentIndex(); }

void TmainForm::applyModeButtons()
{
    const ModeInfo& m = modeInfo(m_mode);
    for (int i = 0; i < 5; ++i) {
        const bool shown = i < m.captions.size();
        pageButtons[i]->setVisible(shown);
        if (shown) {
            pageButtons[i]->setText(m.captions[i]);
            pageButtons[i]->setAccessibleName(m.captions[i]);
        }
    }
}

bool TmainForm::switchMode(int mode)
{
    const ModeInfo& m = modeInfo(mode);
    if (!qv::ui::checkRight(QString::fromUtf8(m.right))) return false;
    m_mode = mode;
    applyModeButtons();
    showPage(m.entryPage);
    m_pages[m.entryPage]->activate();
    return true;
}

void TmainForm::pageButtonClicked(int index)
{
    const ModeInfo& m = modeInfo(m_mode);
    if (index >= m.pages.size()) return;
    const int target = m.pages[index];
    if (target >= 0) {
        showPage(target);
        m_pages[target]->activate();
    } else if (m_mode == 3) {
        dqtxForm->prepare();
        dqtxForm->showModal();
    }
    // Mode 1 button 2 opens the member statistics, primed as from the statistics hub.
    if (m_mode == 1 && index == 1) TtjbbForm::openStatistics(hyqktjForm);
}

void TmainForm::StatisticsClick()
{
    if (!qv::ui::checkRight(QStringLiteral("统计报表"))) return;
    tjbbForm->showModal();
}

void TmainForm::RightsClick()
{
    if (!qv::ui::checkRight(QStringLiteral("操作权限"))) return;
    czszForm->openWindow();
}

void TmainForm::ChangePasswordClick()
{
    changemmForm->prepare(qv::currentOperator());
    changemmForm->showModal();
}

void TmainForm::UserInfoClick()
{
    userinfoForm->openWindow();
}

void TmainForm::ReloginClick()
{
    reloginForm->prepare();
    reloginForm->showModal();
}

void TmainForm::ManualClick()
{
    // Beside the executable in a build or portable folder; under share/quorvia when installed.
    QString path = qv::exeDir() + QStringLiteral("readme.htm");
    if (!QFileInfo::exists(path)) path = qv::exeDir() + QStringLiteral("../share/quorvia/readme.htm");
    if (!QFileInfo::exists(path)) {
        qv::ui::showError(QStringLiteral("操作手册不存在！"));
        return;
    }
    // Without a browser the desktop opens nothing: the manual is then shown in the program.
    qv::ui::openManual(path);
}

void TmainForm::setShopName(const QString& shop)
{
    setWindowTitle(qv::mainWindowTitle(shop));
    statusLabels[2]->setText(QStringLiteral(" 本软件使用单位：") + shop);
}

void TmainForm::setOperatorPanel(const QString& name)
{
    statusLabels[1]->setText(QStringLiteral(" 操作人员：") + name);
}

void TmainForm::afterLogin()
{
    QString shop;
    try {
        shop = mainDb().scalar(QStringLiteral("select [用户名称] from [用户信息]")).toString();
    } catch (const qv::DbError& e) {
        qv::ui::showError(e.text());
    }
    setShopName(shop);
    qv::setCurrentShopName(shop);
    setOperatorPanel(qv::currentOperator());
    openListsLeftAtLogin();
    showMaximized();
    activateWindow();
    // The first scan of a card goes into the cashier front's card box.
    if (cashierFront && currentPage() == 0) cashierFront->focusCardBox();
    // The day's reminders, and their window when anything is due: read while the main window
    // already answers.
    mrtxForm->startAfterLogin();
    // Then the file is checked for damage, in the background.
    qv::ui::startIntegrityCheck();
}

void TmainForm::requestExit()
{
    if (m_exiting) return;
    if (!qv::ui::askOkCancel(QStringLiteral("您确定退出本系统吗？"))) return;
    m_exiting = true;
    // The exit copy: a copy of the file, or on a server a dump of its database (pg_dump, through
    // a connection of its own, so the program's is closed first either way).
    const bool onServer = OstrelDMForm->mainADOC.isServer();
    const QString dbFile = OstrelDMForm->mainADOC.path();
    OstrelDMForm->closeDatabase();
    const QString folder = qv::installSettings().effectiveExitCopyFolder();
    if (onServer) qv::makeServerExitCopy(qv::installSettings().server, folder, qv::today());
    else if (!dbFile.isEmpty()) qv::makeExitCopy(dbFile, folder, qv::today());
    hide();
    LoginForm->closeForExit();
}

void TmainForm::closeEvent(QCloseEvent* e)
{
    if (m_exiting) { e->accept(); return; }
    e->ignore();
    requestExit();
}
