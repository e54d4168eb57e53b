#pragma once
// SIGINT and SIGTERM become a call on the GUI thread, so the panel can be
// stopped from a terminal or a session manager the way its close button does.
#include <functional>

namespace kx {

// Installs the handlers once; `onSignal` runs in the event loop (not in the
// signal handler). False (logged) when the notification pipe cannot be made.
[[nodiscard]] bool InstallCloseSignals(std::function<void()> onSignal);

} // namespace kx
