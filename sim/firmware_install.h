#pragma once
// What the simulated amplifier answers a download program (the lines of
// sim/install_protocol.h): it takes a firmware only while plugged in, and
// restarts with it.
#include <string>

namespace kx::sim {

class SimulatedAmplifier;
class FullResponder;

std::string AnswerInstallRequest(SimulatedAmplifier &amp, FullResponder &responder, const std::string &request);

} // namespace kx::sim
