/*
 * Reads one request line from a download program and, while the amplifier is plugged in, answers
 * PING or installs the requested firmware versions.
 */
#include "sim/firmware_install.h"

#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"

#include <sstream>

namespace kx::sim {

std::string AnswerInstallRequest(SimulatedAmplifier &amp, FullResponder &responder, const std::string &request)
{
    if (!amp.Plugged())
        return "ERR the amplifier is not connected";
    if (request == "PING")
        return "OK";
    std::istringstream in(request);
    std::string word;
    int mainVersion = -1, slaveVersion = -1;
    in >> word >> mainVersion >> slaveVersion;
    // Only "INSTALL main slave", with both numbers from 0 to 255 and nothing after them, is
    // accepted; "INSTALL 1 300" is refused.
    if (word != "INSTALL" || in.fail() || !(in >> std::ws).eof() || mainVersion < 0 || mainVersion > 255 ||
        slaveVersion < 0 || slaveVersion > 255)
        return "ERR unknown request";
    responder.InstallFirmware(uint8_t(mainVersion), uint8_t(slaveVersion));
    return "OK";
}

} // namespace kx::sim
