/*
 * Offers the input methods found on the machine and writes the chosen name to the INI file. ibus
 * is asked first; the fcitx5 profile is read only when ibus yields no name. The list is gathered
 * once, in the constructor, so engines added while the dialog object lives do not show up in it.
 */
#include "app/TsrfForm.h"

#include "app/ini_file.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

TsrfForm* srfForm = nullptr;

namespace qv {

// Runs a program found on the PATH and returns its trimmed, non-blank output lines. The caller is
// blocked for up to 2000 ms; a program that is missing, does not start or is still running by then
// gives an empty list. The exit code is not looked at, so whatever was printed counts.
static QStringList runLines(const QString& program, const QStringList& args)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) return {};
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(2000)) { p.kill(); return {}; }
    QStringList out;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

QStringList installedInputMethods()
{
    QStringList names = runLines(QStringLiteral("ibus"), {QStringLiteral("list-engine"), QStringLiteral("--name-only")});
    if (names.isEmpty()) {
        // fcitx5 names its engines in the profile of the desktop user.
        const QString profile = QStandardPaths::locate(QStandardPaths::ConfigLocation, QStringLiteral("fcitx5/profile"));
        if (!profile.isEmpty()) {
            QFile f(profile);
            if (f.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : f.readAll().split('\n')) {
                    // mid(5) cuts off the five characters of "Name=", so "Name=pinyin" yields
                    // "pinyin".
                    if (line.startsWith("Name=")) names << QString::fromUtf8(line.mid(5)).trimmed();
                }
            }
        }
    }
    // Keeps the first occurrence of each name, so the order in which the engines were reported
    // survives.
    names.removeDuplicates();
    return names;
}

} // namespace qv

TsrfForm::TsrfForm(QWidget* parent) : QvDialog(QStringLiteral("设置输入法"), parent)
{
    setObjectName(QStringLiteral("srfForm"));
    inputMethodCombo = new QComboBox(this);
    inputMethodCombo->setEditable(false);
    inputMethodCombo->setMinimumWidth(240);
    inputMethodCombo->addItems(qv::installedInputMethods());
    // addItems() on an empty box selects the first entry; -1 undoes that, so the user starts
    // without a choice and currentText() stays empty until one is made.
    inputMethodCombo->setCurrentIndex(-1);
    okButton = new QPushButton(QStringLiteral("确定"), this);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    okButton->setDefault(true);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(inputMethodCombo, QStringLiteral("请选择输入法："), this), 0, 0);
    g->addWidget(inputMethodCombo, 0, 1, 1, 2);
    auto* note = new QLabel(QStringLiteral("注：软件重启后输入法设置生效！"), this);
    note->setStyleSheet(QStringLiteral("color: rgb(160,0,0);"));
    g->addWidget(note, 1, 0, 1, 3);
    g->addWidget(okButton, 2, 1);
    g->addWidget(cancelButton, 2, 2);
    connect(okButton, &QPushButton::clicked, this, &TsrfForm::okClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    finishSetup(false);
}

void TsrfForm::open() { showModal(); }

void TsrfForm::okClicked()
{
    // Only the file is written here; no open text field is touched, which is why the note asks for
    // a restart.
    qv::writeInputMethodName(qv::iniPath(), inputMethodCombo->currentText());
    accept();
}
