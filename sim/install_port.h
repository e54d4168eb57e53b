#pragma once
// The simulated amplifier's door for download programs: a local socket in a
// private folder, served on a thread of its own, one request line answered
// by one line (sim/install_protocol.h). Qt-free.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kx::sim {

class InstallPort {
public:
    // Gets a request line without its end and returns the answer line.
    using Handler = std::function<std::string(const std::string &request)>;

    // Listens under TMPDIR (else /tmp) in a folder only its owner can enter.
    // Null, with the reason in *error, when that fails.
    static std::unique_ptr<InstallPort> Start(Handler handler, std::string *error);
    // Stops serving and removes the socket and its folder.
    ~InstallPort();
    InstallPort(const InstallPort &) = delete;
    InstallPort &operator=(const InstallPort &) = delete;

    const std::string &SocketPath() const { return socketPath_; }

private:
    InstallPort() = default;
    void Serve();
    void ServeClient(int fd);

    Handler handler_;
    std::string folder_;
    std::string socketPath_;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace kx::sim
