// A firmware archive unpacked into the package folder (the one the user
// picks in the update window, or the one the program carries).
//
// Besides the sanitizers' checks: whatever the archive holds, only plain
// files land, all of them directly in the package folder, and no temporary
// file is left behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "update/package.h"

namespace fs = std::filesystem;

namespace {

std::string g_scratch;   // holds archive.zip and the folder out/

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

    int files = 0;
    for (const fs::directory_entry &e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file() || e.is_symlink())
            kx::fuzz::Broken("something other than a plain file was unpacked");
        if (e.path().filename().string().rfind(".extract-", 0) == 0)
            kx::fuzz::Broken("a temporary file was left in the package folder");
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
