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
                    if (line.startsWith("Name=")) names << QString::fromUtf8(line.mid(5)).trimmed();
                }
            }
        }
    }
    names.removeDuplicates();
    return names;
}

} // namespace qv

TsrfForm::TsrfForm(QWidget* parent) : QvDialog(QStringLiteral("设置输入法"), parent)
{
    setObjectName(QStringLiteral("srfForm"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(240);
    ComboBox1->addItems(qv::installedInputMethods());
    ComboBox1->setCurrentIndex(-1);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setDefault(true);
    auto* g = new QGridLayout(this);
    g->addWidget(qv::ui::captionFor(ComboBox1, QStringLiteral("请选择输入法："), this), 0, 0);
    g->addWidget(ComboBox1, 0, 1, 1, 2);
    auto* note = new QLabel(QStringLiteral("注：软件重启后输入法设置生效！"), this);
    note->setStyleSheet(QStringLiteral("color: rgb(160,0,0);"));
    g->addWidget(note, 1, 0, 1, 3);
    g->addWidget(BitBtn1, 2, 1);
    g->addWidget(BitBtn2, 2, 2);
    connect(BitBtn1, &QPushButton::clicked, this, &TsrfForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    finishSetup(false);
}

void TsrfForm::open() { showModal(); }

void TsrfForm::BitBtn1Click()
{
    qv::writeInputMethodName(qv::iniPath(), ComboBox1->currentText());
    accept();
}
