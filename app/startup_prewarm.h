#pragma once
// Start-up work that needs no window and no GUI thread, done beside the
// window's build instead of in front of its first paint.
#include <thread>

namespace kx {

class StartupPrewarm {
public:
    // Right after the application object exists: reads the installed fonts'
    // descriptions into Qt's font database and resolves the layouts' fonts
    // and their fallbacks (both kept process-wide), which the first widget
    // to show text would otherwise wait for.
    StartupPrewarm();
    // Before the application object goes.
    ~StartupPrewarm();
    StartupPrewarm(const StartupPrewarm &) = delete;
    StartupPrewarm &operator=(const StartupPrewarm &) = delete;

private:
    std::thread thread_;
};

} // namespace kx
