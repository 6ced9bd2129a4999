#include "app/ini_file.h"

#include "data/clock.h"
#include "data/private_files.h"
#include "data/values.h"

#include <QSettings>

namespace qv {

QString iniPath() { return dataDir() + exeBaseName() + QStringLiteral(".INI"); }

QString readInputMethodName(const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
    const QVariant v = s.value(QStringLiteral("rurudazo/Input"));
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void writeInputMethodName(const QString& path, const QString& name)
{
    // The settings file is the owner's only; a file made by an earlier build keeps its rights.
    createOwnerOnlyFile(path);
    QSettings s(path, QSettings::IniFormat);
    s.setValue(QStringLiteral("rurudazo/Input"), trimmed(name));
    s.sync();
}

} // namespace qv
