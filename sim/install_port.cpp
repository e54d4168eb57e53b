/*
 * Serves line-based requests over a Unix-domain stream socket placed in a fresh private folder
 * under the temporary directory. Start creates the folder, socket and listener, then starts one
 * thread running Serve, which polls every 50 ms so it notices stopping_ and serves one client at a
 * time. ServeClient reads byte by byte up to a newline, passes the line to the handler and sends
 * its answer plus a newline. The destructor stops and joins that thread, then closes the socket,
 * unlinks it and removes the folder.
 */
#include "sim/install_port.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kx::sim {

namespace {

constexpr int kPollMs = 50;
constexpr size_t kMaxLine = 256;

// TMPDIR is used only when it is set, non-empty and an existing directory.
std::string TempRoot()
{
    const char *tmp = std::getenv("TMPDIR");
    struct stat st{};
    if (tmp && *tmp && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode))
        return tmp;
    return "/tmp";
}

} // namespace

std::unique_ptr<InstallPort> InstallPort::Start(Handler handler, std::string *error)
{
    auto fail = [error](const std::string &what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return nullptr;
    };
    // On any failure the returned null drops port, whose destructor removes whatever folder or
    // socket was already made.
    std::unique_ptr<InstallPort> port(new InstallPort);
    port->handler_ = std::move(handler);
    std::string pattern = TempRoot() + "/kx-sim-amp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp fills in the XXXXXX and creates the folder with mode 0700.
    if (!::mkdtemp(name.data()))
        return fail("no private folder");
    port->folder_ = name.data();
    port->socketPath_ = port->folder_ + "/amplifier";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL.
    if (port->socketPath_.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return fail(port->socketPath_);
    }
    std::memcpy(addr.sun_path, port->socketPath_.c_str(), port->socketPath_.size() + 1);
    port->listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (port->listenFd_ < 0)
        return fail("no socket");
    if (::bind(port->listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(port->listenFd_, 4) != 0)
        return fail(port->socketPath_);
    // The raw pointer stays valid because the destructor joins this thread first.
    port->thread_ = std::thread([p = port.get()] { p->Serve(); });
    return port;
}

InstallPort::~InstallPort()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    if (!socketPath_.empty())
        ::unlink(socketPath_.c_str());
    if (!folder_.empty())
        ::rmdir(folder_.c_str());
}

void InstallPort::Serve()
{
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ServeClient(fd);
        ::close(fd);
    }
}

void InstallPort::ServeClient(int fd)
{
    std::string line;
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0)
            continue;
        char c;
        if (::recv(fd, &c, 1, 0) != 1)
            return;  // the program is done (or gone)
        if (c != '\n') {
            // A line longer than kMaxLine bytes drops the client.
            if (line.size() >= kMaxLine)
                return;
            line.push_back(c);
            continue;
        }
        const std::string answer = handler_(line) + "\n";
        line.clear();
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a short send ends the
        // client.
        if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) != ssize_t(answer.size()))
            return;
    }
}

} // namespace kx::sim
