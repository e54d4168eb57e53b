/*
 * Maps archive entry names to bare file names, and package files to the exact spelling the package
 * expects, before they are written into the package folder.
 */
#include "update/entry_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kx {

namespace {

// These are the canonical spellings; a case-insensitive match is replaced by the spelling listed
// here.
constexpr std::array<std::string_view, 10> kPackageNames = {
    "CS4953.bin", "CS4953.fw",    "jl_isd.bin",     "jl_isd.fw",    "app.bin",
    "cfg_tool.bin", "dsp_image.bin", "isd_config.ini", "download.bat", "kx_download"};

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Each char is cast to unsigned char because std::tolower is undefined for negative
               // values other than EOF.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<std::string> FlattenEntryName(std::string_view entryName)
{
    const size_t cut = entryName.find_last_of("/\\");
    // "fw/sub\\APP.BIN" becomes "APP.BIN". "fw/" leaves an empty name and yields nullopt.
    const std::string_view bare = cut == std::string_view::npos ? entryName : entryName.substr(cut + 1);
    if (bare.empty() || bare == "." || bare == "..")
        return std::nullopt;
    return std::string(bare);
}

std::string PackageFileName(const std::string &bareName)
{
    // The first case-insensitive match wins; "APP.BIN" is returned as "app.bin".
    for (std::string_view known : kPackageNames)
        if (SameIgnoringCase(bareName, known))
            return std::string(known);
    return bareName;
}

} // namespace kx
