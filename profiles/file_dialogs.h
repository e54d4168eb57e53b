#pragma once
// The open and save choosers of the profile menu items. Both start in the
// current directory; the filter list follows the "lan" setting as it is at
// that moment (1: Chinese, anything else: English), the profile type
// first. An open dialog accepts only an existing file; a save dialog
// replaces a file without asking. The chosen path is logged
// ("GetOpenFileName %s ok" / "GetSaveFileName %s ok"); a cancelled dialog
// does nothing further.
#include "profiles/profile_format.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kx::profiles {

// What a chooser is asked to show.
struct FileDialogRequest {
    QWidget *parent = nullptr;
    bool save = false;
    QString startDir;
    QStringList filters;   // "Text(*.ext)", the profile type first
    // The extension a typed name without one gets, per filter: a profile
    // filter gives its own, "all files" the kind's default extension.
    QStringList suffixes;
};

// The chosen path, empty when cancelled.
using FileChooser = std::function<QString(const FileDialogRequest &request)>;

// The request for a kind of profile under the given "lan" value.
FileDialogRequest ProfileDialogRequest(ProfileKind kind, bool save, int lan);

// The real dialog (QFileDialog).
QString RunFileDialog(const FileDialogRequest &request);

// "lan" from the settings file.
int LanguageSetting();

class ProfileFileDialogs {
public:
    ProfileFileDialogs(std::function<int()> language = LanguageSetting, FileChooser chooser = RunFileDialog)
        : language_(std::move(language)), chooser_(std::move(chooser))
    {
    }

    QString Open(QWidget *parent, ProfileKind kind) const { return Choose(parent, kind, false); }
    QString Save(QWidget *parent, ProfileKind kind) const { return Choose(parent, kind, true); }

private:
    QString Choose(QWidget *parent, ProfileKind kind, bool save) const;

    std::function<int()> language_;
    FileChooser chooser_;
};

} // namespace kx::profiles
