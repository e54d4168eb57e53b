/*
 * Reads and writes keys of one INI file's [config] section, opening a fresh QSettings on `path_`
 * for each call so no state is kept between calls.
 */
#include "platform/qt/settings.h"

#include "platform/log/diag_log.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kx {

QString DefaultSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // If the configuration folder cannot be created, the file goes to the current directory
    // instead.
    if (!folder.isEmpty() && QDir().mkpath(folder))
        return folder + "/varnel.ini";
    return QDir::currentPath() + "/varnel.ini";
}

int Settings::ReadInt(const QString &key, int fallback) const
{
    QSettings s(path_, QSettings::IniFormat);
    bool ok = false;
    // The value is parsed as trimmed text, so " 12 " gives 12, while "12a" or a missing key gives
    // `fallback`.
    const int v = s.value("config/" + key).toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

QString Settings::ReadString(const QString &key, const QString &fallback) const
{
    QSettings s(path_, QSettings::IniFormat);
    // `fallback` is used only when the key is absent; an empty stored value is returned as it is.
    return s.value("config/" + key, fallback).toString();
}

bool Settings::WriteString(const QString &key, const QString &value)
{
    QSettings s(path_, QSettings::IniFormat);
    s.setValue("config/" + key, value);
    // sync() writes the file now, so status() reports the result of this write.
    s.sync();
    if (s.status() != QSettings::NoError) {
        KX_LOG("settings %s: cannot write %s\n", qUtf8Printable(path_), qUtf8Printable(key));
        return false;
    }
    return true;
}

} // namespace kx
