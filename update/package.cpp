/*
 * Builds the firmware package folder. It copies the built-in tool archive out of the resources,
 * then empties and recreates the folder. It extracts the tool archive and then the firmware
 * archive into that folder with libzip, renames two loader files to the names the tool expects,
 * and checks that each required file is there. Extraction goes entry by entry through a temporary
 * file and a rename, and each failure is logged without stopping the rest of the archive.
 * PreparePackage reports the first missing file as its code.
 */
#include "update/package.h"

#include "platform/log/diag_log.h"
#include "platform/zip/zip_entry.h"
#include "update/entry_names.h"
#include "update/update_workspace.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kx {

namespace {

// Loops because write may take fewer bytes than asked. EINTR retries; any other zero or negative
// count gives false, which the extraction callback below returns.
bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Unix permission bits the entry was packed with, if it says.
bool EntryIsExecutable(zip_t *za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Only entries packed on Unix carry mode bits, in the high 16 bits of the external attributes;
    // any other origin counts as not executable.
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0 || opsys != ZIP_OPSYS_UNIX)
        return false;
    return ((attributes >> 16) & S_IXUSR) != 0;
}

// Reads one entry into a temporary file beside its final name and renames it
// into place, so a refused entry leaves nothing behind and an existing file
// is replaced whole.
bool ExtractEntry(zip_t *za, zip_uint64_t index, const char *password, const std::string &folder,
                  const std::string &name, const std::string &entryName)
{
    // mkstemp needs a writable, NUL-terminated template ending in six X's, hence the vector copy.
    // The file is made in the target folder, so the later rename stays within one directory.
    std::string pattern = folder + "/.extract-XXXXXX";
    std::vector<char> tmp(pattern.begin(), pattern.end());
    tmp.push_back('\0');
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        KX_LOG("firmware archive: %s: no file in %s: %s\n", entryName.c_str(), folder.c_str(), std::strerror(errno));
        return false;
    }
    std::string error;
    bool ok = ReadZipEntry(za, index, password, kMaxZipEntryBytes,
                           [fd](const char *data, size_t size) { return WriteAll(fd, data, size); }, &error);
    if (!ok)
        KX_LOG("firmware archive: %s not extracted: %s\n", entryName.c_str(), error.c_str());
    // Mode 0700 for entries marked executable by their owner on Unix, 0600 otherwise. It is set
    // before the rename, so the final name only ever holds the finished mode.
    if (ok && ::fchmod(fd, EntryIsExecutable(za, index) ? 0700 : 0600) != 0) {
        KX_LOG("firmware archive: %s: %s\n", entryName.c_str(), std::strerror(errno));
        ok = false;
    }
    // The descriptor is always closed; a close error fails the entry only if nothing failed
    // before, so the log names the first cause.
    if (::close(fd) != 0 && ok) {
        KX_LOG("firmware archive: %s not written: %s\n", entryName.c_str(), std::strerror(errno));
        ok = false;
    }
    const std::string target = folder + "/" + name;
    if (ok && std::rename(tmp.data(), target.c_str()) != 0) {
        KX_LOG("firmware archive: %s not stored as %s: %s\n", entryName.c_str(), target.c_str(), std::strerror(errno));
        ok = false;
    }
    // On any failure the temporary file goes, so the target name holds either a complete entry or
    // whatever was there before.
    if (!ok)
        ::unlink(tmp.data());
    return ok;
}

// Gives `from` the name `to` in the folder; a missing `from` is no error.
void RenameInFolder(const std::string &folder, const char *from, const char *to)
{
    const std::string source = folder + "/" + from;
    if (!PackageFilePresent(source))
        return;
    if (std::rename(source.c_str(), (folder + "/" + to).c_str()) != 0)
        KX_LOG("firmware package: %s not renamed to %s: %s\n", from, to, std::strerror(errno));
}

} // namespace

bool PackageFilePresent(const std::string &path)
{
    return ::access(path.c_str(), F_OK) == 0 || errno == EACCES;
}

ExtractResult ExtractArchive(const std::string &archivePath, const std::string &password, const std::string &folder)
{
    ExtractResult result;
    int code = 0;
    zip_t *za = zip_open(archivePath.c_str(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        KX_LOG("firmware archive %s not opened: %s\n", archivePath.c_str(), zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return result;
    }
    // On error this count is -1, and the loop then does not run, which gives 0 written and 0
    // refused.
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            KX_LOG("firmware archive: entry %lld has no name: %s\n", static_cast<long long>(i), zip_strerror(za));
            continue;
        }
        const std::string entryName = raw;
        const auto bare = FlattenEntryName(entryName);
        if (!bare)
            continue;  // a folder, or a name that comes to nothing
        // If two entries come to the same file name, the later entry's rename replaces the earlier
        // file.
        if (ExtractEntry(za, zip_uint64_t(i), password.c_str(), folder, PackageFileName(*bare), entryName))
            ++result.written;
        else
            ++result.refused;
    }
    // Opened read-only, so nothing is written back to the archive.
    zip_discard(za);
    KX_LOG("firmware archive %s: %d files extracted, %d refused\n", archivePath.c_str(), result.written,
           result.refused);
    return result;
}

PackageResult PreparePackage(const ResourceSource &resources, const std::string &workspace,
                             const std::string &firmwarePath, const std::string &password)
{
    PackageResult result;
    result.folder = workspace + "/" + kPackageFolderName;

    // Only this failure gives ToolNotCopied, and the folder is then left untouched.
    const CopyResult tool = CopyResourceToTemp(resources, workspace, kToolArchiveCopy, kToolResource, kResourceType);
    if (tool.code != CopyCode::Written) {
        result.code = PackageCode::ToolNotCopied;
        return result;
    }
    // Whatever an earlier preparation left goes first: the images of one
    // archive never mix with those of another.
    (void)DeletePackageFolder(result.folder);
    std::error_code ec;
    // A create failure is only logged. If the folder is then missing, every entry is refused, and
    // the first check below gives NoLoaderImage.
    std::filesystem::create_directory(result.folder, ec);
    if (ec)
        KX_LOG("firmware package: %s not created: %s\n", result.folder.c_str(), ec.message().c_str());
    else
        std::filesystem::permissions(result.folder, std::filesystem::perms::owner_all, ec);

    (void)ExtractArchive(tool.path, password, result.folder);
    // Only the copy of the tool archive is removed; the firmware archive at firmwarePath stays.
    std::remove(tool.path.c_str());
    (void)ExtractArchive(firmwarePath, password, result.folder);

    auto present = [&](const char *name) { return PackageFilePresent(result.folder + "/" + name); };
    // The rename comes before the check, so the archive may carry either name. A CS4953.bin
    // replaces an extracted jl_isd.bin.
    RenameInFolder(result.folder, "CS4953.bin", "jl_isd.bin");
    if (!present("jl_isd.bin")) {
        result.code = PackageCode::NoLoaderImage;
        return result;
    }
    RenameInFolder(result.folder, "CS4953.fw", "jl_isd.fw");
    if (!present("jl_isd.fw")) {
        result.code = PackageCode::NoLoaderConfig;
        return result;
    }
    // The checks run in a fixed order, and the first missing file decides the code. For example,
    // with both app.bin and download.bat absent, the result is NoAppImage.
    if (!present("app.bin")) {
        result.code = PackageCode::NoAppImage;
        return result;
    }
    if (!present("dsp_image.bin")) {
        result.code = PackageCode::NoDspImage;
        return result;
    }
    if (!present(kBatchFileName)) {
        result.code = PackageCode::NoBatchFile;
        return result;
    }
    result.batchFile = result.folder + "/" + kBatchFileName;
    result.code = PackageCode::Ready;
    return result;
}

} // namespace kx
