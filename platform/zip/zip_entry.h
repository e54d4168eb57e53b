#pragma once
// Reading one entry of an open archive, whole and bounded.
//
// A wrong password passes libzip's one-byte header check now and then; only
// reading to the end (inflate, CRC) tells, so an entry is read until
// zip_fread returns 0 and zip_fclose is checked. An entry may claim a small
// size and inflate into a huge one: reading stops with an error as soon as
// more bytes come than the archive declares or than the limit allows. One
// that ends short of its declared size is refused too.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

typedef struct zip zip_t;

namespace kx {

// No entry of ours comes near this; an archive that does is refused rather
// than allowed to fill memory or the disk.
inline constexpr uint64_t kMaxZipEntryBytes = 64ull * 1024 * 1024;

// Receives the entry in pieces; false stops the read (a failed write).
using ZipChunkSink = std::function<bool(const char *data, size_t size)>;

// Reads entry `index` with `password` (nullptr: none) into `sink`. False, with
// libzip's own text (or ours) in *error, on any failure; the sink may then
// have seen part of the entry, which the caller must drop.
[[nodiscard]] bool ReadZipEntry(zip_t *za, uint64_t index, const char *password, uint64_t limit,
                                const ZipChunkSink &sink, std::string *error);

} // namespace kx
