#include "app/device_setup.h"

#include "platform/core/device_change.h"
#include "platform/hid/hidapi_device.h"
#include "platform/log/diag_log.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"

#include <QDir>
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
    config.statePath = (options.statePath.isEmpty() ? DefaultDemoStatePath() : options.statePath).toStdString();
    sim::FullAmplifier amp = sim::CreateFullAmplifier(config);
    if (options.zeroLatency) {
        sim::SimFaults faults = amp.device->Faults();
        faults.writeLatencyMs = 0;
        faults.readLatencyMs = 0;
        amp.device->SetFaults(faults);
    }
    KX_LOG("demo mode: simulated amplifier, state file %s\n", config.statePath.c_str());
    DeviceSetup setup;
    setup.link.deviceFactory = amp.device->Factory();
    setup.demo = std::move(amp.device);
    setup.responder = std::move(amp.responder);
    return setup;
}

QString DefaultDemoStatePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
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
    if (window == kNoWindow) {
        demo->SetPlugListener(nullptr);
        return;
    }
    // Runs on whichever thread plugs (the reboot thread too): posting only.
    demo->SetPlugListener([window](bool plugged) {
        PostDeviceChange(window, plugged, kAmplifierVendorId, kAmplifierProductId, kDemoNode);
    });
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
    faults.dspOffReports = 1;
    demo->SetFaults(faults);
}

} // namespace kx
