// A firmware archive unpacked into the package folder (the one the user
// picks in the update window, or the one the program carries).
//
// Besides the sanitizers' checks: whatever the archive holds, only plain
// files land, all of them directly in the package folder and each under a
// name an entry of the archive gives it: no temporary file is left behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <zip.h>

#include <set>

#include "fuzz/fuzz_support.h"
#include "update/entry_names.h"
#include "update/package.h"

namespace fs = std::filesystem;

namespace {

std::string g_scratch;   // holds archive.zip and the folder out/

// The file names the archive's entries may be written under.
std::set<std::string> EntryFileNames(const std::string &archive)
{
    std::set<std::string> names;
    int code = 0;
    zip_t *za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!za)
        return names;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            if (const auto bare = kx::FlattenEntryName(raw))
                names.insert(kx::PackageFileName(*bare));
    zip_discard(za);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kx::fuzz::LogIntoNothing();
    std::string pattern = (fs::temp_directory_path() / "kx-fuzz-fw-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        kx::fuzz::Broken("no scratch folder");
    g_scratch = pattern;
    // Left behind by a crash is better than removed under a running target;
    // a clean exit takes it away.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_scratch, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string archive = g_scratch + "/archive.zip";
    const std::string folder = g_scratch + "/out";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
        if (!out)
            kx::fuzz::Broken("the archive could not be written for the run");
    }
    fs::create_directory(folder);

    const kx::ExtractResult result = kx::ExtractArchive(archive, KX_FW_PASSWORD_DEFAULT, folder);

    const std::set<std::string> named = EntryFileNames(archive);
    int files = 0;
    for (const fs::directory_entry &e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file() || e.is_symlink())
            kx::fuzz::Broken("something other than a plain file was unpacked");
        if (!named.count(e.path().filename().string()))
            kx::fuzz::Broken("a file no entry names (a temporary one) was left in the package folder");
        ++files;
    }
    for (const fs::directory_entry &e : fs::directory_iterator(g_scratch))
        if (e.path() != archive && e.path() != folder)
            kx::fuzz::Broken("a file landed outside the package folder");
    if (files > result.written)
        kx::fuzz::Broken("more files than the extraction counted");

    fs::remove_all(folder);
    return 0;
}
