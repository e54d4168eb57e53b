#pragma once
// Starts the panel (--demo) as its own process and reads when its main
// window was first painted (app/startup_probe.h).
#include <QString>
#include <optional>

namespace kx::bench {

struct StartupSample {
    double sinceMainMs = 0;   // main() to the first painted main window
    double sinceExecMs = 0;   // the process started to the same moment
    double cpuMs = 0;         // CPU time the process had used by then, all threads
    double guiCpuMs = 0;      // of which the GUI thread's
};

// One start of `program` with its settings, demo state and lock under
// `home`; nothing when it did not report a first paint within 20 s.
std::optional<StartupSample> StartPanelOnce(const QString &program, const QString &home, QString &error);

} // namespace kx::bench
