#pragma once
// Whole-file reads with a size limit, and replacing a file so that it is
// either the old one or the complete new one, never half of either: the
// text goes to a temporary file in the same folder, is flushed to the disk
// and then renamed over the target.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kx::profiles {

enum class ReadFailure { None, Open, TooLarge, Read };

struct FileRead {
    std::optional<std::string> bytes;
    ReadFailure failure = ReadFailure::None;
};

// The file's bytes; a file larger than `maxBytes` is refused before any of
// it is read. Failures are logged with the system's error text.
FileRead ReadWholeFile(const std::string &path, long long maxBytes);

enum class WriteFailure {
    None,
    Create,  // no temporary file could be made in the target's folder
    Write,   // writing or flushing it failed (disk full, I/O error)
    Commit,  // it could not be renamed over the target
};

// The system calls a replacement makes, so tests can fail one of them.
struct FileOps {
    std::function<ssize_t(int fd, const void *data, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(const char *from, const char *to)> rename;
};
FileOps SystemFileOps();

// Replaces the file at `path` (or creates it) with `bytes`. On any failure
// the previous file is untouched and no temporary file is left behind.
// A symbolic link is followed: the file it points to is replaced.
[[nodiscard]] WriteFailure ReplaceFile(const std::string &path, std::string_view bytes,
                                       const FileOps &ops = SystemFileOps());

} // namespace kx::profiles
