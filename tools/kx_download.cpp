// The download program of the firmware package: checks the images it is
// given, writes them into the amplifier and prints the completion marker.
//
//   kx_download <image file>...
//
// It writes only to the simulated amplifier, reached through the socket
// named in the environment (sim/install_protocol.h); there the amplifier
// takes the firmware version the images carry and restarts. Without it the
// images are checked and nothing is written. Progress lines go to standard
// output as the run goes; KX_DOWNLOAD_PACE_MS sets the pause between them.
#include "sim/install_protocol.h"
#include "tools/fw_image.h"
#include "update/download_marker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace kx;

void Say(const std::string &line)
{
    std::printf("kx_download: %s\n", line.c_str());
    std::fflush(stdout);
}

bool ReadFile(const std::string &path, std::string &out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

std::string BaseName(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Amplifier {
public:
    ~Amplifier()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool Connect(const std::string &path, std::string &why)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof addr.sun_path) {
            why = "socket path too long";
            return false;
        }
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            why = std::strerror(errno);
            return false;
        }
        return true;
    }

    // Sends one request line and returns the answer line ("" when the
    // amplifier went away).
    std::string Ask(const std::string &request)
    {
        const std::string line = request + "\n";
        if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size()))
            return {};
        std::string answer;
        char c;
        while (::recv(fd_, &c, 1, 0) == 1) {
            if (c == '\n')
                return answer;
            answer.push_back(c);
        }
        return {};
    }

private:
    int fd_ = -1;
};

int PaceMs()
{
    const char *pace = std::getenv("KX_DOWNLOAD_PACE_MS");
    if (!pace || !*pace)
        return 300;
    return std::max(0, std::atoi(pace));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kx_download <image file>...\n");
        return 2;
    }

    // 1. Every image is there, whole, of the kind its name says, and all
    //    carry the same firmware version.
    int mainVersion = -1, slaveVersion = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string name = BaseName(path);
        const auto kind = fw::KindOfFile(name);
        if (!kind) {
            Say(name + ": not an image this program writes");
            return 3;
        }
        std::string bytes;
        if (!ReadFile(path, bytes)) {
            Say(name + ": cannot be read: " + std::strerror(errno));
            return 3;
        }
        std::string problem;
        const auto info = fw::CheckImage(bytes, *kind, &problem);
        if (!info) {
            Say(name + ": " + problem);
            return 3;
        }
        if (mainVersion < 0) {
            mainVersion = info->mainVersion;
            slaveVersion = info->slaveVersion;
        } else if (mainVersion != info->mainVersion || slaveVersion != info->slaveVersion) {
            Say(name + ": carries another firmware version than the other images");
            return 3;
        }
        Say(name + ": v" + std::to_string(info->mainVersion) + "." + std::to_string(info->slaveVersion) + ", " +
            std::to_string(info->payloadSize) + " bytes, checked");
    }
    const std::string version = std::to_string(mainVersion) + "." + std::to_string(slaveVersion);

    // 2. The amplifier.
    const char *port = std::getenv(sim::kInstallPortEnv);
    if (!port || !*port) {
        Say("no amplifier this program can write to (it writes to the simulated amplifier only); nothing written");
        return 4;
    }
    Amplifier amp;
    std::string why;
    if (!amp.Connect(port, why)) {
        Say("the amplifier cannot be reached: " + why);
        return 4;
    }
    std::string answer = amp.Ask("PING");
    if (answer != "OK") {
        Say("the amplifier does not answer: " + (answer.empty() ? std::string("gone") : answer));
        return 4;
    }

    // 3. Write, then let the amplifier take the new version.
    const int pace = PaceMs();
    for (int percent = 10; percent <= 90; percent += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pace));
        Say("writing v" + version + ": " + std::to_string(percent) + "%");
    }
    answer = amp.Ask("INSTALL " + std::to_string(mainVersion) + " " + std::to_string(slaveVersion));
    if (answer != "OK") {
        Say("the amplifier did not take the firmware: " + (answer.empty() ? std::string("gone") : answer));
        return 5;
    }
    Say("writing v" + version + ": 100%");
    std::printf("%s firmware v%s\n", kDownloadCompleteMarker, version.c_str());
    return 0;
}
