#pragma once
// Firmware archives made on the spot: our own stand-in images under any
// entry names, enciphered with any password, and a resource table holding
// them in place of the archives linked into the program. Qt-free.
#include "update/firmware_resources.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kx::test {

inline constexpr const char *kTestPassword = "fixture-pass";

// The six entries of the carried release, images at version 1.41.
struct ArchiveEntry {
    std::string name;
    std::string data;
    bool executable = false;
};
std::vector<ArchiveEntry> ReleaseEntries(int mainVersion = 1, int slaveVersion = 41);
// A tool archive: download.bat with `script`, and whatever else is given.
std::vector<ArchiveEntry> ToolEntries(const std::string &script);

// The zip bytes of `entries`, enciphered with `password`.
std::string ZipBytes(const std::vector<ArchiveEntry> &entries, const std::string &password = kTestPassword);

// Resources by name, as the program's own table would hand them out.
class MemoryResources {
public:
    void Set(const std::string &name, std::string bytes) { blobs_[name] = std::move(bytes); }
    void Fail(const std::string &name, ResourceLookup::Status status) { failures_[name] = status; }
    ResourceSource Source() const;

private:
    std::map<std::string, std::string> blobs_;
    std::map<std::string, ResourceLookup::Status> failures_;
};

// A folder of our own under the system's temporary folder, gone at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string &Path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool WriteFile(const std::string &path, const std::string &bytes);
std::string ReadFile(const std::string &path);
// File names in `folder`, sorted.
std::vector<std::string> FolderNames(const std::string &folder);

} // namespace kx::test
