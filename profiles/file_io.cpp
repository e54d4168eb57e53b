/*
 * Reads whole files with a size limit and replaces files atomically. ReadWholeFile checks the file
 * type and size with fstat before reading, and checks the limit again as it reads. ReplaceFile
 * writes a uniquely named temporary file next to the real destination through the replaceable
 * FileOps. It then flushes, closes and renames that file, and finally flushes the folder. Every
 * failure is logged and removes the temporary file.
 */
#include "profiles/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/log/diag_log.h"

namespace kx::profiles {
namespace fs = std::filesystem;

namespace {

// Owns one descriptor and closes it once, either through Close() or the destructor.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    // 0, or the close's errno (a delayed write error can surface here).
    int Close()
    {
        if (fd_ < 0)
            return 0;
        const int r = ::close(fd_);
        fd_ = -1;
        return r == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// A name no other writer uses: process, counter and a random part.
std::string TemporaryName(const fs::path &target)
{
    static std::atomic<unsigned> counter{0};
    // One generator per thread, seeded once; the counter is shared by all threads.
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter++);
    name += '-';
    name += std::to_string(rng() % 100000);
    name += ".tmp";
    // For example, "/p/a.wpf" gives "/p/.a.wpf.1234-0-56789.tmp". The temporary file is in the
    // same folder, so the rename never crosses filesystems.
    return (target.parent_path() / name).string();
}

// The file a write to `path` lands in: a symbolic link's target, so the
// link stays a link.
fs::path Destination(const std::string &path)
{
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        // Resolves every link in the chain; if that fails, the path as given is used.
        fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec)
            return resolved;
    }
    return fs::path(path);
}

bool WriteAll(const FileOps &ops, int fd, std::string_view bytes, int &error)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ops.write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that makes no progress is reported as a full disk.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Makes the rename itself survive a power cut; a failure here loses
// nothing already on the disk, so it is only logged.
void SyncFolder(const fs::path &folder)
{
    // An empty parent folder means a relative name in the current directory.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        KX_LOG("profile folder %s not flushed: %s\n", folder.c_str(), std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
}

} // namespace

FileOps SystemFileOps()
{
    return FileOps{
        [](int fd, const void *data, size_t size) { return ::write(fd, data, size); },
        [](int fd) { return ::fsync(fd); },
        [](const char *from, const char *to) { return ::rename(from, to); },
    };
}

FileRead ReadWholeFile(const std::string &path, long long maxBytes)
{
    FileRead out;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        KX_LOG("profile %s cannot be opened: %s\n", path.c_str(), std::strerror(errno));
        out.failure = ReadFailure::Open;
        return out;
    }
    // Directories, FIFOs and devices are refused, so a read can never block or run without end.
    if (!S_ISREG(st.st_mode)) {
        KX_LOG("profile %s cannot be opened: not a regular file\n", path.c_str());
        out.failure = ReadFailure::Open;
        return out;
    }
    if (st.st_size > maxBytes) {
        KX_LOG("profile %s is %lld bytes, more than the %lld a profile can be: not read\n", path.c_str(),
               (long long)st.st_size, maxBytes);
        out.failure = ReadFailure::TooLarge;
        return out;
    }
    // The buffer is pre-sized to the stat size, so a file that does not change is read without
    // growing it.
    std::string bytes(size_t(st.st_size), '\0');
    size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(done + 4096);  // the file may have grown; keep within the limit below
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            KX_LOG("profile %s cannot be read: %s\n", path.c_str(), std::strerror(errno));
            out.failure = ReadFailure::Read;
            return out;
        }
        if (n == 0)
            break;
        done += size_t(n);
        if ((long long)done > maxBytes) {
            KX_LOG("profile %s grew past %lld bytes while read: not read\n", path.c_str(), maxBytes);
            out.failure = ReadFailure::TooLarge;
            return out;
        }
    }
    // Trims the spare room, or shortens the buffer if the file shrank after fstat.
    bytes.resize(done);
    out.bytes = std::move(bytes);
    return out;
}

WriteFailure ReplaceFile(const std::string &path, std::string_view bytes, const FileOps &ops)
{
    const fs::path target = Destination(path);
    std::string temp;
    int fdNumber = -1;
    // Only a name clash (EEXIST) tries a new name, up to 16 times; any other error stops at once.
    for (int attempt = 0; attempt < 16 && fdNumber < 0; ++attempt) {
        temp = TemporaryName(target);
        // O_EXCL ensures the file is new and not one left by another writer.
        fdNumber = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fdNumber < 0 && errno != EEXIST)
            break;
    }
    if (fdNumber < 0) {
        KX_LOG("profile %s cannot be created: %s\n", path.c_str(), std::strerror(errno));
        return WriteFailure::Create;
    }
    Fd fd(fdNumber);
    // A replaced file keeps its permissions; a new one gets the umask's.
    struct stat old {};
    // The mode comes from the resolved target; if there is no target, the umask decides.
    if (::stat(target.c_str(), &old) == 0)
        (void)::fchmod(fd.get(), old.st_mode & 07777);

    // Closes before unlinking, so a failure leaves no temporary file and the target unchanged.
    auto fail = [&](WriteFailure failure, const char *what, int error) {
        KX_LOG("profile %s %s: %s\n", path.c_str(), what, std::strerror(error));
        (void)fd.Close();
        ::unlink(temp.c_str());
        return failure;
    };
    int error = 0;
    if (!WriteAll(ops, fd.get(), bytes, error))
        return fail(WriteFailure::Write, "not written", error);
    // The data must reach the disk before the new name becomes visible, or a crash could leave an
    // empty file under the real name.
    if (ops.fsync(fd.get()) != 0)
        return fail(WriteFailure::Write, "not flushed to the disk", errno);
    // Close can report a delayed write error, and that also counts as a failed write.
    if (const int closeError = fd.Close(); closeError != 0)
        return fail(WriteFailure::Write, "not written", closeError);
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (ops.rename(temp.c_str(), target.c_str()) != 0)
        return fail(WriteFailure::Commit, "not replaced", errno);
    // Runs only after the rename succeeds.
    SyncFolder(target.parent_path());
    return WriteFailure::None;
}

} // namespace kx::profiles
