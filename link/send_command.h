#pragma once
// Sends one command built by the pure builders (link/command_data.h) with
// the queueing rule of its kind: a queueable write goes to the worker unless
// `immediately`, everything else is exchanged at once. False when it was
// not sent (invalid, queue off, link closed) or no reply came.
#include "link/command_data.h"

namespace kx {

class DeviceLink;

[[nodiscard]] bool SendCommand(DeviceLink &link, const CommandData &command, bool immediately);

// A request whose reply may be lost on the way (a dropped or garbled
// report, a reply too late): sent at once, and again while no reply comes,
// `attempts` times at most and only while the link is open. A query asked
// twice is harmless, and so is a setting written twice.
inline constexpr int kRequestAttempts = 3;
[[nodiscard]] bool Request(DeviceLink &link, const CommandData &command, int attempts = kRequestAttempts);

// Hands any command, a query too, to the worker: the caller never waits for
// the amplifier, and a reply comes back as a posted message. False when it
// was not queued (invalid, queue off).
[[nodiscard]] bool QueueCommand(DeviceLink &link, const CommandData &command);

} // namespace kx
