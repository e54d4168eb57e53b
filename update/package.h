#pragma once
// The firmware package folder: the tool's files and the firmware images
// laid out under the names the download tool expects.
#include "update/firmware_resources.h"

#include <string>

namespace kx {

inline constexpr const char *kPackageFolderName = "MCU_UPG";
inline constexpr const char *kToolArchiveCopy = "MCU_UPG_other.bin";
inline constexpr const char *kFirmwareArchiveCopy = "MCU_UPG.bin";
inline constexpr const char *kBatchFileName = "download.bat";

// Results of PreparePackage.
enum class PackageCode {
    Ready = 0,
    ToolNotCopied = 1,
    NoLoaderImage = 2,       // jl_isd.bin
    NoLoaderConfig = 3,      // jl_isd.fw
    NoAppImage = 4,          // app.bin
    NoDspImage = 5,          // dsp_image.bin
    NoBatchFile = 6,         // download.bat
};

struct ExtractResult {
    int written = 0;  // files written into the folder
    int refused = 0;  // entries read and refused (password, damage, size)
};

// Extracts every file entry of the archive at `archivePath` into `folder`
// (which must exist) under its flattened name (entry_names.h), replacing a
// file of that name. An entry that does not read whole is not written; an
// archive that does not open writes nothing. Each failure is logged with
// libzip's text.
ExtractResult ExtractArchive(const std::string &archivePath, const std::string &password, const std::string &folder);

struct PackageResult {
    PackageCode code = PackageCode::ToolNotCopied;
    std::string folder;     // <workspace>/MCU_UPG
    std::string batchFile;  // valid with Ready only
};

// Builds the package folder in `workspace` from the built-in tool archive
// and the firmware archive at `firmwarePath`. The folder starts empty each
// time, so what it holds comes from this preparation only.
[[nodiscard]] PackageResult PreparePackage(const ResourceSource &resources, const std::string &workspace,
                                           const std::string &firmwarePath, const std::string &password);

// Present: the file exists, or cannot be looked at only for want of access.
bool PackageFilePresent(const std::string &path);

} // namespace kx
