#include "sim/state_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kx::sim {

std::string BrokenStateName(const std::string &path, std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".broken-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::symlink_status(name, ec).type() != std::filesystem::file_type::not_found; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

OpenedState OpenStateFile(const std::string &path)
{
    OpenedState opened;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return opened;  // a first start, not a fault
    if (ec) {
        // Cannot even tell whether a file is there: keep away from it.
        std::fprintf(stderr, "simulated amplifier: state file %s: %s; it is not read or written in this session\n",
                     path.c_str(), ec.message().c_str());
        opened.writable = false;
        return opened;
    }

    AmplifierState loaded;
    std::string error;
    if (loaded.LoadFile(path, error)) {
        opened.state = std::move(loaded);
        return opened;
    }

    // Even a file that loaded in part is set aside whole: writing it back
    // would put factory values over the groups that did not load.
    const std::string aside = BrokenStateName(path, std::time(nullptr));
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        std::fprintf(stderr,
                     "simulated amplifier: state file %s did not load (%s) and cannot be moved to %s (%s); "
                     "it is left as it is and not written in this session\n",
                     path.c_str(), error.c_str(), aside.c_str(), ec.message().c_str());
        opened.writable = false;
        return opened;
    }
    std::fprintf(stderr,
                 "simulated amplifier: state file %s did not load (%s); it was moved to %s, "
                 "starting from factory settings\n",
                 path.c_str(), error.c_str(), aside.c_str());
    opened.setAside = aside;
    return opened;
}

} // namespace kx::sim
