#pragma once
// What the main window's controller talks to: the amplifier on USB through
// hidapi, or (--demo) the simulated amplifier with the whole command set,
// whose plug and unplug raise the same notices the udev watcher posts.
#include "link/device_link.h"
#include "platform/core/message_bus.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kx::sim {
class SimulatedAmplifier;
class FullResponder;
class InstallPort;
} // namespace kx::sim

namespace kx {

struct DemoOptions {
    QString statePath;        // the simulated amplifier's JSON state; empty: DefaultDemoStatePath()
    bool zeroLatency = false; // tests: no USB polling delay per report
    // The firmware the amplifier starts with; main version -1: the carried one.
    int firmwareMain = -1;
    int firmwareSlave = -1;
    bool updateMode = false;  // it starts waiting in its update mode (refuses the handshake)
};

struct DeviceSetup {
    LinkOptions link;
    // Set in demo mode only.
    std::shared_ptr<sim::SimulatedAmplifier> demo;
    std::shared_ptr<sim::FullResponder> responder;
    // Where a download program writes firmware into the simulated amplifier.
    std::shared_ptr<sim::InstallPort> installPort;

    bool IsDemo() const { return demo != nullptr; }
    // Plug notices of the simulated amplifier go to `window` (kNoWindow: nowhere).
    void PostPlugNoticesTo(WindowHandle window);
    // Demo only: unplugs a plugged amplifier, plugs an unplugged one.
    void TogglePlugged();
    // Demo only: the amplifier reports its processor off with its next answer.
    void ReportDspOff();
    // "NAME=value" entries the download tool needs to reach the amplifier.
    QStringList ToolEnvironment() const;
};

DeviceSetup MakeUsbSetup();
DeviceSetup MakeDemoSetup(const DemoOptions &options);

// "demo-amplifier.json" in the per-user data folder (created when missing).
QString DefaultDemoStatePath();

// The node name the simulated amplifier's plug notices carry.
inline constexpr const char *kDemoNode = "/dev/hidraw-demo";

} // namespace kx
