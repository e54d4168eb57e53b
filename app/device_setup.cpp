/*
 * Builds the DeviceSetup that the main window's controller opens. In USB mode that is only the
 * hidapi handle maker. In demo mode it is a simulated amplifier with its full responder, plus an
 * install port whose handler answers the download program against both objects while they are
 * alive. The setup keeps the simulator and responder as shared owners; the port's handler holds
 * weak references only. The member functions act on the simulator only, returning early in USB
 * mode: they forward plug events as posted device-change messages, export the port's socket path,
 * and inject plug or processor-off events through its state and faults.
 */
#include "app/device_setup.h"

#include "platform/core/device_change.h"
#include "platform/hid/hidapi_device.h"
#include "platform/log/diag_log.h"
#include "sim/firmware_install.h"
#include "sim/full_responder.h"
#include "sim/install_port.h"
#include "sim/install_protocol.h"
#include "sim/sim_amplifier.h"

#include <QDir>
#include <algorithm>
#include <QStandardPaths>

namespace kx {

DeviceSetup MakeUsbSetup()
{
    DeviceSetup setup;
    setup.link.deviceFactory = HidapiDevice::Factory();
    return setup;
}

DeviceSetup MakeDemoSetup(const DemoOptions &options)
{
    sim::FullResponderConfig config;
    // An empty path falls back to the per-user default file, so two demo runs without a path share
    // one saved state.
    config.statePath = (options.statePath.isEmpty() ? DefaultDemoStatePath() : options.statePath).toStdString();
    // Only a non-negative main version overrides the carried firmware; the slave version is then
    // clamped at zero, so main 3 with slave -1 gives versions 3 and 0.
    if (options.firmwareMain >= 0) {
        config.mainVersion = uint8_t(options.firmwareMain);
        config.slaveVersion = uint8_t(std::max(options.firmwareSlave, 0));
    }
    // In update mode the responder refuses the handshake, so the amplifier starts out waiting for
    // firmware.
    config.refuseHandshake = options.updateMode;
    sim::FullAmplifier amp = sim::CreateFullAmplifier(config);
    if (options.zeroLatency) {
        // Read, change, write back: the other fault settings keep their values and only both
        // latencies drop to zero.
        sim::SimFaults faults = amp.device->Faults();
        faults.writeLatencyMs = 0;
        faults.readLatencyMs = 0;
        amp.device->SetFaults(faults);
    }
    KX_LOG("demo mode: simulated amplifier, state file %s\n", config.statePath.c_str());
    DeviceSetup setup;
    // The handle maker is taken from the simulator before the pointer is moved into the setup
    // below.
    setup.link.deviceFactory = amp.device->Factory();
    setup.demo = std::move(amp.device);
    setup.responder = std::move(amp.responder);
    // Our download program writes into the simulated amplifier through this
    // port; weak, so the port never keeps the amplifier alive.
    std::weak_ptr<sim::SimulatedAmplifier> device = setup.demo;
    std::weak_ptr<sim::FullResponder> responder = setup.responder;
    std::string error;
    setup.installPort = sim::InstallPort::Start(
        [device, responder](const std::string &request) -> std::string {
            auto d = device.lock();
            auto r = responder.lock();
            // Locking fails once the setup's shared owners are released; the port then answers
            // with an error text instead of touching a destroyed amplifier.
            if (!d || !r)
                return "ERR the amplifier is gone";
            const std::string answer = sim::AnswerInstallRequest(*d, *r, request);
            KX_LOG("demo mode: download program asked \"%s\": %s\n", request.c_str(), answer.c_str());
            return answer;
        },
        &error);
    // A port that fails to start is only logged; the setup still works, and ToolEnvironment then
    // yields an empty list.
    if (!setup.installPort)
        KX_LOG("demo mode: no port for the download program: %s\n", error.c_str());
    return setup;
}

QString DefaultDemoStatePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Falls back to the current directory when the platform gives no writable location or the
    // folder cannot be created.
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        KX_LOG("demo mode: no per-user data folder, state file in the current directory\n");
        dir = QDir::currentPath();
    }
    return QDir(dir).filePath(QStringLiteral("demo-amplifier.json"));
}

void DeviceSetup::PostPlugNoticesTo(WindowHandle window)
{
    if (!demo)
        return;
    // kNoWindow removes the listener; the main window's destructor does this so no notice is
    // posted to a window that is gone.
    if (window == kNoWindow) {
        demo->SetPlugListener(nullptr);
        return;
    }
    // Runs on whichever thread plugs (the reboot thread too): posting only.
    demo->SetPlugListener([window](bool plugged) {
        PostDeviceChange(window, plugged, kAmplifierVendorId, kAmplifierProductId, kDemoNode);
    });
}

QStringList DeviceSetup::ToolEnvironment() const
{
    if (!installPort)
        return {};
    // A single "NAME=socket path" entry for the download tool's environment.
    return {QStringLiteral("%1=%2").arg(QLatin1String(sim::kInstallPortEnv),
                                        QString::fromStdString(installPort->SocketPath()))};
}

void DeviceSetup::TogglePlugged()
{
    if (!demo)
        return;
    if (demo->Plugged()) {
        KX_LOG("demo mode: amplifier unplugged\n");
        demo->Unplug();
    } else {
        KX_LOG("demo mode: amplifier plugged in\n");
        demo->Plug();
    }
}

void DeviceSetup::ReportDspOff()
{
    if (!demo)
        return;
    KX_LOG("demo mode: the amplifier's processor goes off\n");
    sim::SimFaults faults = demo->Faults();
    // Other fault fields are kept; only the processor-off report count is set to one.
    faults.dspOffReports = 1;
    demo->SetFaults(faults);
}

} // namespace kx
