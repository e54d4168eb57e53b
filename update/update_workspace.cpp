/*
 * Gives each firmware update a private temporary folder and removes it afterwards: Create fills a
 * mkdtemp pattern under TempFolder, and the destructor passes the path to DeletePackageFolder,
 * which deletes the whole tree and logs on failure.
 */
#include "update/update_workspace.h"

#include "platform/log/diag_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kx {

std::string TempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    std::error_code ec;
    // An unset, empty or non-folder TMPDIR falls back to /tmp; passing ec keeps is_directory from
    // throwing.
    if (tmp && *tmp && std::filesystem::is_directory(tmp, ec))
        return tmp;
    return "/tmp";
}

std::unique_ptr<UpdateWorkspace> UpdateWorkspace::Create(std::string *error)
{
    std::string pattern = TempFolder() + "/kx-dsp-audio-fw-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody can guess.
    if (!::mkdtemp(name.data())) {
        // The message is taken from errno before logging, which could change errno.
        const std::string why = std::strerror(errno);
        KX_LOG("firmware update: no private folder in %s: %s\n", TempFolder().c_str(), why.c_str());
        if (error)
            *error = why;
        return nullptr;
    }
    return std::unique_ptr<UpdateWorkspace>(new UpdateWorkspace(name.data()));
}

UpdateWorkspace::~UpdateWorkspace()
{
    (void)DeletePackageFolder(path_);
}

bool DeletePackageFolder(const std::string &folder)
{
    if (folder.empty())
        return true;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (ec) {
        KX_LOG("firmware update: %s not removed: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace kx
