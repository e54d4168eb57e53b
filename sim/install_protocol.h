#pragma once
// How a download program reaches the simulated amplifier: a local socket
// whose path the panel puts in the program's environment under this name.
// One request per line, one answer per line:
//   "PING"                  -> "OK" while the amplifier is plugged in
//   "INSTALL <main> <slave>" -> "OK" once that firmware is in; the amplifier
//                              then restarts (unplugs and comes back)
// Any refusal is "ERR <why>".
namespace kx::sim {

inline constexpr const char *kInstallPortEnv = "KX_SIM_AMPLIFIER";

} // namespace kx::sim
