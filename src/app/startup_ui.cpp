#include "app/startup.h"

#include "app/TLoginForm.h"
#include "app/database_choice.h"
#include "app/ini_file.h"
#include "app/window_registry.h"
#include "data/OstrelDM.h"
#include "data/clock.h"
#include "data/install_settings.h"
#include "data/password.h"
#include "data/private_files.h"
#include "widgets/card_picture.h"
#include "widgets/dialog_base.h"
#include "widgets/messages.h"
#include "widgets/value_labels.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QProxyStyle>
#include <QTranslator>

namespace qv::ui {

namespace {
// Password boxes show "*" for every character typed, whatever the platform style would use, and
// every read-only text box takes the window background, so that a box the cashier cannot type
// into never looks like one he can.
class HouseStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        const auto* edit = qobject_cast<const QLineEdit*>(widget);
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element == PE_PanelLineEdit && edit && edit->isReadOnly() && frame) {
            QStyleOptionFrame readOnly(*frame);
            readOnly.palette.setBrush(QPalette::Base, readOnly.palette.window());
            QProxyStyle::drawPrimitive(element, &readOnly, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};
} // namespace

void prepareApplication(QApplication& app)
{
    app.setApplicationName(QStringLiteral("Quorvia会员管理系统"));
    app.setApplicationDisplayName(QString());
    app.setQuitOnLastWindowClosed(false);  // the login window alone ends the run
    // One CJK font everywhere, so that text measures the same on every machine.
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPointSize(10);
    app.setFont(f);
    app.setStyle(new HouseStyle);
    // The card of the splash, as in the desktop menu.
    QIcon icon;
    for (int size : {16, 32, 48, 128}) icon.addPixmap(QPixmap::fromImage(qv::ui::programIcon(size)));
    app.setWindowIcon(icon);
    installValueLabelAccessibility();
    auto* tr = new QTranslator(&app);
    if (tr->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(tr);
}

bool startProgram(bool showSplash)
{
    qv::installSettings() = qv::InstallSettings::load(qv::InstallSettings::defaultPath());
    qv::setHashCost(qv::installSettings().hashCost == QLatin1String("minimum") ? qv::HashCost::Minimum : qv::HashCost::Interactive);
    if (showSplash) createSplash();

    if (!OstrelDMForm) OstrelDMForm = new TOstrelDMForm;
    try {
        OstrelDMForm->mainADOC.close();
        qv::openConfiguredDatabase(*OstrelDMForm, qv::installSettings());
    } catch (const qv::DbError& e) {
        OstrelDMForm->closeDatabase();
        destroySplash();
        // The provider's own text, under a line that tells the cashier which file or server failed and,
        // where the provider's words are technical, what they mean.
        showError(qv::openFailureMessage(qv::installSettings(), e));
        return false;
    }
    // The backup window proposes this folder; it exists from the first start so that a first
    // backup with the proposal works (a folder the operator types is never created).
    qv::makeOwnerOnlyFolder(qv::dataDir() + QStringLiteral("backup"));
    // The windows read their lists as they are made: an error there ends start-up with its text
    // instead of crossing main() outside any handler.
    try {
        createAllWindows();
        applyInputMethodName(qv::readInputMethodName(qv::iniPath()));
    } catch (const qv::DbError& e) {
        OstrelDMForm->closeDatabase();
        destroySplash();
        showError(e.text());
        return false;
    }
    return true;
}

} // namespace qv::ui
