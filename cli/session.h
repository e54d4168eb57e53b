#pragma once
// One subcommand run against the amplifier without a window: it connects
// and reads the amplifier as the panel does, acts through the panel's own
// controller (the same transfers, checks and messages as its menu items
// and scene dialog), and disconnects. Needs a Qt application object
// (QCoreApplication is enough) on the calling thread.
#include "cli/cli_args.h"
#include "cli/exit_status.h"
#include "link/device_link.h"

#include <functional>
#include <ostream>
#include <string>

namespace kx::cli {

struct SessionOptions {
    bool progressOverwrite = false;  // standard error is a terminal
    // The controller's pauses: after the connection's read, and after a
    // whole configuration went out (the amplifier writes its flash). Only
    // tests shorten them.
    int readSettleMs = 1000;
    int wholeSettleMs = 20000;
    std::string sceneCodePage;  // empty: the setting, as in the panel
    // Sends the amplifier's plug notices to the session's window, and to
    // none again (kNoWindow) at its end. Unset, an unplug shows only as
    // exchanges that get no reply.
    std::function<void(WindowHandle window)> watchPlugs;
};

// What `dump` prints goes to `out`; progress, notices and the line that
// explains a failure go to `err`.
ExitStatus RunRequest(const Request &request, LinkOptions link, std::ostream &out, std::ostream &err,
                      const SessionOptions &options = {});

} // namespace kx::cli
