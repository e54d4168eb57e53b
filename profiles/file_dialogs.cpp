/*
 * Builds the open and save requests for profile files and runs them through a replaceable chooser.
 * ProfileFileDialogs::Choose reads the language through `language_`, builds the request, passes it
 * to `chooser_` and logs the chosen path. `filters` and `suffixes` are parallel lists, and
 * RunFileDialog uses them to add an extension to a typed save name.
 */
#include "profiles/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/log/diag_log.h"
#include "platform/qt/settings.h"

namespace kx::profiles {
namespace {

// The "lan" value that selects Chinese texts.
constexpr int kChineseLan = 1;

} // namespace

FileDialogRequest ProfileDialogRequest(ProfileKind kind, bool save, int lan)
{
    const bool chinese = lan == kChineseLan;
    FileDialogRequest r;
    r.save = save;
    r.startDir = QDir::currentPath();
    if (kind == ProfileKind::Scene) {
        r.filters = {chinese ? QStringLiteral("场景配置文件(*.spf)") : QStringLiteral("Scene Profile(*.spf)")};
        // Index 0 matches the profile filter; index 1 matches "all files", which gives "txt" for a
        // scene.
        r.suffixes = {QStringLiteral("spf"), QStringLiteral("txt")};
    } else {
        r.filters = {chinese ? QStringLiteral("整机配置文件(*.wpf)") : QStringLiteral("Whole Config Profile(*.wpf)")};
        // Both filters give "wpf" for a whole-config profile.
        r.suffixes = {QStringLiteral("wpf"), QStringLiteral("wpf")};
    }
    r.filters << (chinese ? QStringLiteral("所有文件(*.*)") : QStringLiteral("All Files(*.*)"));
    return r;
}

QString RunFileDialog(const FileDialogRequest &request)
{
    QFileDialog dialog(request.parent, QString(), request.startDir);
    dialog.setNameFilters(request.filters);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // A save replaces an existing file without asking.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QString path = dialog.selectedFiles().value(0);
    // A name typed without an extension gets the one of the filter in use.
    if (request.save && !path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        // The index of the selected filter picks the suffix. Saving a scene as "preset" under "All
        // Files" gives "preset.txt". An unmatched filter gives index -1, and value(-1) is empty,
        // so nothing is added.
        const QString suffix = request.suffixes.value(int(request.filters.indexOf(dialog.selectedNameFilter())));
        if (!suffix.isEmpty())
            path += QLatin1Char('.') + suffix;
    }
    return path;
}

int LanguageSetting()
{
    // The file is read on each call, so a changed "lan" applies to the next dialog.
    return Settings().ReadInt(QStringLiteral("lan"), 0);
}

QString ProfileFileDialogs::Choose(QWidget *parent, ProfileKind kind, bool save) const
{
    // With no language function, 0 (English) is used.
    FileDialogRequest request = ProfileDialogRequest(kind, save, language_ ? language_() : 0);
    request.parent = parent;
    // With no chooser, the result is the same as a cancelled dialog.
    const QString path = chooser_ ? chooser_(request) : QString();
    if (path.isEmpty())
        return {};
    KX_LOG(save ? "GetSaveFileName %s ok\n" : "GetOpenFileName %s ok\n", qUtf8Printable(path));
    return path;
}

} // namespace kx::profiles
