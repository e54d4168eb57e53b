/*
 * A resource found through the given ResourceSource is written to a file in a chosen folder, and
 * the outcome is reported as a CopyCode. Lookup failures and empty resources return before any
 * file is touched. Once the file is opened, every failure after that removes it again, so a failed
 * copy leaves nothing behind.
 */
#include "update/firmware_resources.h"

#include "platform/log/diag_log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kx {

CopyResult CopyResourceToTemp(const ResourceSource &source, const std::string &folder, const std::string &fileName,
                              std::string_view name, std::string_view type)
{
    CopyResult result;
    const std::string what(name);
    // With no source, the default-built lookup has status NotFound, so a missing source is
    // reported as a missing resource.
    const ResourceLookup found = source ? source(name, type) : ResourceLookup{};
    switch (found.status) {
    case ResourceLookup::Status::NotFound:
        KX_LOG("resource %s not found\n", what.c_str());
        result.code = CopyCode::NotFound;
        return result;
    case ResourceLookup::Status::LoadFailed:
        KX_LOG("resource %s not loaded\n", what.c_str());
        result.code = CopyCode::LoadFailed;
        return result;
    case ResourceLookup::Status::LockFailed:
        KX_LOG("resource %s not locked\n", what.c_str());
        result.code = CopyCode::LockFailed;
        return result;
    case ResourceLookup::Status::Found:
        break;
    }
    if (found.size == 0 || !found.data) {
        KX_LOG("resource %s is empty\n", what.c_str());
        result.code = CopyCode::Empty;
        return result;
    }
    result.path = folder + "/" + fileName;
    // O_TRUNC overwrites an earlier copy. O_NOFOLLOW refuses to open the file if the last
    // component of the path is a symbolic link, and mode 0600 applies only when the file is
    // created.
    const int fd = ::open(result.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        KX_LOG("%s not created: %s\n", result.path.c_str(), std::strerror(errno));
        result.code = CopyCode::CreateFailed;
        return result;
    }
    size_t written = 0;
    // write may store fewer bytes than asked for, so the loop keeps going until everything is
    // written. EINTR is retried; any other error, or a return of 0, stops the loop and leaves the
    // count short.
    while (written < found.size) {
        const ssize_t n = ::write(fd, found.data + written, found.size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            KX_LOG("%s: %zu of %zu bytes written: %s\n", result.path.c_str(), written, found.size,
                   n < 0 ? std::strerror(errno) : "no room");
            break;
        }
        written += size_t(n);
    }
    // A failed close only counts when every byte was written; otherwise the loop has already
    // logged a failure. Setting written to 0 sends the case into the removal path below.
    if (::close(fd) != 0 && written == found.size) {
        KX_LOG("%s not written: %s\n", result.path.c_str(), std::strerror(errno));
        written = 0;
    }
    if (written != found.size) {
        ::unlink(result.path.c_str());
        result.code = CopyCode::ShortWrite;
        return result;
    }
    result.code = CopyCode::Written;
    return result;
}

} // namespace kx
