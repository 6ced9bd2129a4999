/*
 * Shows the start-up splash and the login window, checks the chosen operator's password and hands
 * over to the main window. FormCreate() fills the operator list, and the chosen name is kept in
 * the session through setCurrentOperator(). The first paint starts the reading of the main
 * window's lists; a successful login removes the splash, hides this window and calls afterLogin().
 * The close button, Esc and the main window's exit all lead to closeEvent(), which closes the
 * database and ends the event loop.
 */
#include "app/TLoginForm.h"

#include "app/TmainForm.h"
#include "app/TuserinfoForm.h"
#include "app/database_choice.h"
#include "app/operators.h"
#include "app/session.h"
#include "data/OstrelDM.h"
#include "data/install_settings.h"
#include "widgets/card_picture.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QScreen>

TLoginForm* LoginForm = nullptr;

namespace {
// A QPointer becomes null by itself when the splash is deleted, so a later destroySplash() finds
// nothing to do.
QPointer<QWidget> g_splash;

QPixmap splashPicture()
{
    QPixmap pm(500, 228);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 500, 228);
    g.setColorAt(0, QColor(20, 90, 160));
    g.setColorAt(1, QColor(90, 190, 120));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPoint(420, 40), 120, 120);
    p.drawEllipse(QPoint(60, 210), 90, 90);
    qv::ui::drawMemberCard(p, QRectF(36, 62, 130, 84));
    p.setPen(Qt::white);
    QFont f = QApplication::font();
    f.setBold(true);
    const QString title = QStringLiteral("Quorvia会员管理系统");
    // The largest size at which the title fits beside the card.
    for (int size = 26; size > 10; --size) {
        f.setPointSize(size);
        // The title is drawn from x = 185 in a box 310 wide, so 295 leaves a small margin inside
        // it. If no size fits, the loop ends with 11 points set, the smallest size it tries.
        if (QFontMetrics(f).horizontalAdvance(title) <= 295) break;
    }
    p.setFont(f);
    p.drawText(QRect(185, 50, 310, 60), Qt::AlignLeft | Qt::AlignVCenter, title);
    f.setPointSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(188, 110, 300, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("会员 · 储值 · 计次 · 积分 · 收银"));
    p.drawText(QRect(188, 180, 300, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("5.0版  正在启动，请稍候……"));
    return pm;
}
}

QWidget* createSplash()
{
    auto* w = new QLabel;
    // An ordinary frameless window, not a stays-on-top splash: the login window and its message
    // boxes, shown after it, must come above it under a window manager.
    w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w->setAccessibleName(QStringLiteral("Quorvia会员管理系统"));
    w->setFixedSize(500, 228);
    w->setScaledContents(true);
    w->setPixmap(splashPicture());
    // Subtracting half of 500 by 228 puts the picture's middle on the screen's middle.
    if (QScreen* s = QGuiApplication::primaryScreen()) w->move(s->availableGeometry().center() - QPoint(250, 114));
    w->show();
    // Painting normally waits for the event loop; these two calls bring the picture to the screen
    // before the function returns.
    w->repaint();
    QApplication::processEvents();
    g_splash = w;
    return w;
}

void destroySplash()
{
    if (g_splash) {
        g_splash->hide();
        // The deletion itself waits for the event loop, so hide() is what takes the picture away
        // at once.
        g_splash->deleteLater();
    }
}

TLoginForm::TLoginForm(QWidget* parent) : QvDialog(QStringLiteral("欢迎使用Quorvia会员管理系统"), parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setModal(false);
    operatorCombo = new QComboBox(this);
    operatorCombo->setEditable(false);
    operatorCombo->setMinimumWidth(200);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    loginButton = new QPushButton(QStringLiteral("用户登陆"), this);
    closeButton = new QPushButton(QStringLiteral("关闭系统"), this);
    loginButton->setDefault(true);
    loginButton->setAutoDefault(true);
    closeButton->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(30, 24, 30, 20);
    grid->setVerticalSpacing(12);
    grid->addWidget(qv::ui::captionFor(operatorCombo, QStringLiteral("操作人员"), this), 0, 0);
    grid->addWidget(operatorCombo, 0, 1, 1, 2);
    grid->addWidget(qv::ui::captionFor(passwordEdit, QStringLiteral("用户密码"), this), 1, 0);
    grid->addWidget(passwordEdit, 1, 1, 1, 2);
    auto* notice = new QLabel(QStringLiteral("系统超级用户初始密码为\"%1\"，请更改此密码。").arg(qv::installSettings().initialSuperPassword), this);
    notice->setStyleSheet(QStringLiteral("color: rgb(160,0,0);"));
    grid->addWidget(notice, 2, 0, 1, 3);
    grid->addWidget(loginButton, 3, 1);
    grid->addWidget(closeButton, 3, 2);
    databaseLabel = new QLabel(this);
    databaseLabel->setObjectName(QStringLiteral("databaseLabel"));
    databaseLabel->setStyleSheet(QStringLiteral("color: rgb(90,90,90);"));
    grid->addWidget(databaseLabel, 4, 0, 1, 3);
    finishSetup(false);

    // activated is emitted only for a choice made by the user. Code that fills the list or sets
    // the index therefore has to update the session's operator itself, as FormCreate() and
    // loginClicked() do.
    connect(operatorCombo, &QComboBox::activated, this, [this] { operatorChanged(); });
    connect(loginButton, &QPushButton::clicked, this, &TLoginForm::loginClicked);
    connect(closeButton, &QPushButton::clicked, this, &TLoginForm::closeClicked);
}

void TLoginForm::FormCreate()
{
    operatorCombo->clear();
    operatorCombo->addItems(qv::operatorNames(mainDb()));
    // The first operator is preselected. With no operators the index is -1 and the session's
    // operator becomes an empty text.
    operatorCombo->setCurrentIndex(operatorCombo->count() > 0 ? 0 : -1);
    qv::setCurrentOperator(operatorCombo->currentText());
    passwordEdit->clear();
    // A long path is shortened in its middle; the whole text stays in the tip and for screen readers.
    const QString inUse = qv::databaseInUse();
    databaseLabel->setText(databaseLabel->fontMetrics().elidedText(inUse, Qt::ElideMiddle, 380));
    databaseLabel->setToolTip(inUse);
    databaseLabel->setAccessibleName(inUse);
}

void TLoginForm::operatorChanged()
{
    qv::setCurrentOperator(operatorCombo->currentText());
    passwordEdit->setFocus();
}

void TLoginForm::loginClicked()
{
    qv::setCurrentOperator(operatorCombo->currentText());
    qv::LoginResult r;
    try {
        r = qv::checkLogin(mainDb(), qv::currentOperator(), passwordEdit->text());
    } catch (const qv::DbError& e) {
        // After a database error the window stays open with the name and password untouched, so
        // the login can be tried again.
        qv::ui::showError(e.text());
        return;
    }
    if (r == qv::LoginResult::NoSuchOperator) {
        qv::ui::showError(QStringLiteral("查无此人！"));
        operatorCombo->setCurrentIndex(operatorCombo->count() > 0 ? 0 : -1);
        qv::setCurrentOperator(operatorCombo->currentText());
        operatorCombo->setFocus();
        return;
    }
    if (r == qv::LoginResult::WrongPassword) {
        qv::ui::showError(QStringLiteral("您输入的密码不对，不能登陆！"));
        passwordEdit->clear();
        passwordEdit->setFocus();
        return;
    }
    // Both refusals have returned by now. The window is hidden and not closed, because
    // closeEvent() would close the database and end the program.
    destroySplash();
    hide();
    mainForm->afterLogin();
}

void TLoginForm::closeClicked() { close(); }

// requestExit() of the main window calls this last, after the database is closed and the exit copy
// attempted; the close event then ends the program.
void TLoginForm::closeForExit() { close(); }

void TLoginForm::reject() { close(); }  // Esc closes the program like the close box

void TLoginForm::showEvent(QShowEvent* e)
{
    QvDialog::showEvent(e);
    // Above the splash, which stays until the login succeeds, and with the focus.
    raise();
    activateWindow();
    // The operator is usually the one chosen already: the password comes first.
    passwordEdit->setFocus(Qt::OtherFocusReason);
}

void TLoginForm::paintEvent(QPaintEvent* e)
{
    QvDialog::paintEvent(e);
    // Once the window is on screen, the main window's lists are read while the password is typed.
    if (m_painted) return;
    m_painted = true;
    // The zero timer lets this paint finish first and starts the reading from the event loop.
    // m_painted keeps later repaints from starting it again.
    QTimer::singleShot(0, this, [] {
        if (mainForm) mainForm->startOpeningLists();
    });
}

void TLoginForm::closeEvent(QCloseEvent* e)
{
    // On the way out through requestExit() the database is closed already, so closeDatabase() then
    // runs a second time.
    if (OstrelDMForm) OstrelDMForm->closeDatabase();
    // QDialog's own closeEvent() calls reject() on a visible dialog, which in this class leads
    // back to close(); the event is accepted directly instead.
    e->accept();
    QCoreApplication::exit(0);
}
