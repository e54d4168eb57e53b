#pragma once
// Writing a zip archive whose entries are deflated and enciphered with the
// traditional zip password scheme, under exactly the names given (sub-folders,
// "..", back-slashes and all: fixtures need names no tidy tool would write).
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct ZipWriteEntry {
    std::string name;
    std::string data;
    bool executable = false;  // the owner may run it once extracted
};

// Writes `entries` to `path` (replaced), each enciphered with `password`
// (empty: not enciphered). False with libzip's text in *error on failure.
[[nodiscard]] bool WriteZipArchive(const std::string &path, const std::vector<ZipWriteEntry> &entries,
                                   const std::string &password, std::string *error);

} // namespace kx
