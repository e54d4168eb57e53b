#pragma once
// USB plug notices on Linux: a libudev monitor of the "hidraw" subsystem,
// read on the GUI thread through a socket notifier. Each add or remove is
// posted to the window as a device-change notice.
#include "platform/core/message_bus.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QSocketNotifier;
struct udev;
struct udev_monitor;
struct udev_device;

namespace kx {

class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    explicit DeviceWatcher(WindowHandle window, QObject *parent = nullptr);
    ~DeviceWatcher() override;

    // False (logged as "RegisterDeviceNotification") when the monitor cannot
    // be set up; the panel then runs without hot-plug detection.
    [[nodiscard]] bool Start();

    // Parses a HID_ID property "0003:00000483:00005750" into vendor and product.
    static bool ParseHidId(const std::string &hidId, uint16_t &vendor, uint16_t &product);

private:
    void OnReadable();
    bool IdsOf(udev_device *device, uint16_t &vendor, uint16_t &product);
    void RememberExisting();

    WindowHandle window_;
    udev *udev_ = nullptr;
    udev_monitor *monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    // On removal the parent's sysfs entry is already gone: remember the ids
    // of every node we have seen.
    std::map<std::string, std::pair<uint16_t, uint16_t>> idsByNode_;
};

} // namespace kx
