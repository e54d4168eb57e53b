#pragma once
// The private folder one firmware update works in: the copies of the
// archives and the package folder live inside it, and it goes, with all of
// it, when the update is over.
#include <memory>
#include <string>

namespace kx {

class UpdateWorkspace {
public:
    // A new folder of unpredictable name, readable by its owner only, under
    // TMPDIR (else /tmp). Null, with the reason in *error, when none can be made.
    static std::unique_ptr<UpdateWorkspace> Create(std::string *error);
    // Removes the folder and everything in it.
    ~UpdateWorkspace();
    UpdateWorkspace(const UpdateWorkspace &) = delete;
    UpdateWorkspace &operator=(const UpdateWorkspace &) = delete;

    const std::string &Path() const { return path_; }

private:
    explicit UpdateWorkspace(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// The folder temporary files go to: TMPDIR when it names a folder, else /tmp.
std::string TempFolder();

// Deletes every file of the folder, sub-folders included, then the folder;
// symbolic links are removed, never followed. An empty path deletes nothing.
// False (logged) when something stayed.
bool DeletePackageFolder(const std::string &folder);

} // namespace kx
