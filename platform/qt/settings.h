#pragma once
// The settings file "varnel.ini", section [config].
#include <QString>
#include <QVariant>

namespace kx {

// "varnel.ini" in the per-user configuration folder, else in the current
// directory when that folder cannot be had.
QString DefaultSettingsPath();

// Reads and writes keys of section [config] of one INI file.
class Settings {
public:
    explicit Settings(QString path = DefaultSettingsPath()) : path_(std::move(path)) {}
    const QString &Path() const { return path_; }

    int ReadInt(const QString &key, int fallback) const;
    QString ReadString(const QString &key, const QString &fallback) const;
    // False (logged) when the file cannot be written.
    [[nodiscard]] bool WriteString(const QString &key, const QString &value);

private:
    QString path_;
};

// The skin archive's password: key "skin_password", defaulting to the value
// the build packed the archive with.
inline constexpr const char *kSkinPasswordKey = "skin_password";
inline constexpr const char *kDefaultSkinPassword = KX_SKIN_PASSWORD_DEFAULT;

} // namespace kx
