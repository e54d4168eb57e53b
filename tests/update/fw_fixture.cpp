/*
 * Makes the update tests' archives and folders. ReleaseEntries builds the release's six named
 * entries at one version. ZipBytes packs entries into an enciphered zip by writing it to a scratch
 * folder and reading the bytes back. MemoryResources hands out blobs, or failures set for a name,
 * as a resource source. ScratchDir creates a uniquely named folder under the temporary folder and
 * removes it, with its contents, when it is destroyed.
 */
#include "tests/update/fw_fixture.h"

#include "platform/zip/zip_writer.h"
#include "tools/fw_image.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kx::test {

std::vector<ArchiveEntry> ReleaseEntries(int mainVersion, int slaveVersion)
{
    using fw::ImageKind;
    auto image = [&](ImageKind kind, uint32_t size) {
        // Each version is cast to one byte, so values above 255 wrap.
        return fw::MakeImage(kind, uint8_t(mainVersion), uint8_t(slaveVersion), size);
    };
    // The entries come in this order, so index 2 is CS4953.bin. The ini repeats the version as
    // main.slave, giving version=1.41 with the defaults.
    return {
        {"app.bin", image(ImageKind::App, 3000)},
        {"cfg_tool.bin", image(ImageKind::ConfigTool, 200)},
        {"CS4953.bin", image(ImageKind::Loader, 700)},
        {"CS4953.fw", image(ImageKind::LoaderConfig, 300)},
        {"dsp_image.bin", image(ImageKind::Dsp, 2000)},
        {"isd_config.ini", "[firmware]\nversion=" + std::to_string(mainVersion) + "." + std::to_string(slaveVersion) + "\n"},
    };
}

std::vector<ArchiveEntry> ToolEntries(const std::string &script)
{
    return {{"download.bat", script}};
}

std::string ZipBytes(const std::vector<ArchiveEntry> &entries, const std::string &password)
{
    ScratchDir dir;
    std::vector<ZipWriteEntry> zipEntries;
    for (const ArchiveEntry &e : entries)
        zipEntries.push_back({e.name, e.data, e.executable});
    std::string error;
    if (!WriteZipArchive(dir.File("a.zip"), zipEntries, password, &error))
        throw std::runtime_error("fixture archive not written: " + error);
    return ReadFile(dir.File("a.zip"));
}

ResourceSource MemoryResources::Source() const
{
    // A copy: the table stays valid however long the source is kept.
    auto blobs = std::make_shared<std::map<std::string, std::string>>(blobs_);
    auto failures = failures_;
    return [blobs, failures](std::string_view name, std::string_view type) {
        ResourceLookup found;
        if (type != kResourceType)
            return found;
        const std::string key(name);
        // A name set to fail wins over a blob of the same name.
        if (auto f = failures.find(key); f != failures.end()) {
            found.status = f->second;
            return found;
        }
        if (auto b = blobs->find(key); b != blobs->end())
            found = {ResourceLookup::Status::Found, b->second.data(), b->second.size()};
        return found;
    };
}

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-test-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so pattern then holds the created folder's
    // path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no scratch folder");
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // Errors go into ec, so the destructor never throws.
    std::filesystem::remove_all(path_, ec);
}

bool WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

std::string ReadFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderNames(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets ec and yields an empty list instead of throwing.
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kx::test
