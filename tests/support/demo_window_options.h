#pragma once
// The panel's main window in demo mode for a test: every file it keeps
// (settings, lock, update markers, the simulated amplifier's state) inside
// `dir`, and the simulated amplifier answering at once.
#include "app/main_wnd.h"

#include <QTemporaryDir>

namespace kx::test {

inline MainWndOptions DemoWindowOptions(const QTemporaryDir &dir)
{
    MainWndOptions o;
    o.settingsPath = dir.filePath("varnel.ini");
    o.lockDir = o.markerDir = dir.path();
    o.demo = true;
    o.demoOptions.statePath = dir.filePath("amplifier.json");
    o.demoOptions.zeroLatency = true;
    return o;
}

} // namespace kx::test
