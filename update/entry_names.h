#pragma once
// Where an archive entry lands in the package folder.
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// The bare file name of an entry: everything up to and including its last
// "/" or "\" is dropped, so sub-folders are flattened and no name can point
// outside the folder. None for directories and for names that come to
// nothing, "." or "..".
std::optional<std::string> FlattenEntryName(std::string_view entryName);

// The file names a package is made of are matched without regard to letter
// case (archives are made on systems that do not tell "APP.BIN" from
// "app.bin"); such a name is written in the spelling the package and its
// tool expect. Other names are kept as they are.
std::string PackageFileName(const std::string &bareName);

} // namespace kx
