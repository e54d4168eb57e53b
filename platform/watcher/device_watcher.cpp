/*
 * Watches hidraw devices with a libudev monitor. Start() creates the udev context and monitor,
 * records the vendor and product ids of nodes already present, and then hands the monitor's socket
 * to a Qt notifier. Each readable event adds or removes a node in `idsByNode_` and posts a device
 * change to `window_`. Call Start() once before events can arrive.
 */
#include "platform/watcher/device_watcher.h"

#include "platform/core/device_change.h"
#include "platform/log/diag_log.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace kx {

DeviceWatcher::DeviceWatcher(WindowHandle window, QObject *parent) : QObject(parent), window_(window) {}

DeviceWatcher::~DeviceWatcher()
{
    // The notifier is dropped first so it stops watching the monitor's socket before the monitor
    // is released.
    notifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

bool DeviceWatcher::ParseHidId(const std::string &hidId, uint16_t &vendor, uint16_t &product)
{
    unsigned bus = 0, v = 0, p = 0;
    // HID_ID is hex "bus:vendor:product", so "0003:00000483:00005750" gives vendor 0x0483 and
    // product 0x5750; any part over 0xFFFF or fewer than three fields is refused.
    if (std::sscanf(hidId.c_str(), "%x:%x:%x", &bus, &v, &p) != 3 || v > 0xFFFF || p > 0xFFFF)
        return false;
    vendor = static_cast<uint16_t>(v);
    product = static_cast<uint16_t>(p);
    return true;
}

bool DeviceWatcher::IdsOf(udev_device *device, uint16_t &vendor, uint16_t &product)
{
    // The hidraw node has no HID_ID itself; it is read from its ancestor in the "hid" subsystem.
    // That parent belongs to `device` and is not released here.
    udev_device *hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
    const char *hidId = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
    return hidId && ParseHidId(hidId, vendor, product);
}

// Fills `idsByNode_` from the nodes present now, so removing a device plugged in before Start()
// still reports its ids.
void DeviceWatcher::RememberExisting()
{
    udev_enumerate *e = udev_enumerate_new(udev_);
    if (!e)
        return;
    udev_enumerate_add_match_subsystem(e, "hidraw");
    udev_enumerate_scan_devices(e);
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e))
    {
        udev_device *d = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (!d)
            continue;
        uint16_t vendor = 0, product = 0;
        const char *node = udev_device_get_devnode(d);
        if (node && IdsOf(d, vendor, product))
            idsByNode_[node] = {vendor, product};
        udev_device_unref(d);
    }
    udev_enumerate_unref(e);
}

bool DeviceWatcher::Start()
{
    udev_ = udev_new();
    if (udev_)
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // Any failed step, including a missing udev context, fails the whole start.
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        KX_LOG("RegisterDeviceNotification\n");
        return false;
    }
    // Done after receiving is enabled, so no device added during the scan is missed; a node seen
    // twice just stores the same ids again.
    RememberExisting();
    notifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &DeviceWatcher::OnReadable);
    return true;
}

void DeviceWatcher::OnReadable()
{
    // Takes every queued event until the monitor returns none, so one wakeup handles a burst of
    // changes.
    while (udev_device *d = udev_monitor_receive_device(monitor_)) {
        const char *action = udev_device_get_action(d);
        const char *nodeText = udev_device_get_devnode(d);
        // A device without a node is keyed by the empty string.
        const std::string node = nodeText ? nodeText : "";
        uint16_t vendor = 0, product = 0;
        if (action && std::strcmp(action, "add") == 0) {
            if (IdsOf(d, vendor, product)) {
                // Ids are stored before posting so the later remove can report them; a node
                // without HID ids is ignored.
                idsByNode_[node] = {vendor, product};
                PostDeviceChange(window_, true, vendor, product, node);
            }
        } else if (action && std::strcmp(action, "remove") == 0) {
            const auto it = idsByNode_.find(node);
            if (it != idsByNode_.end()) {
                // The remembered ids are used because the parent's properties may be gone by now.
                // If nothing was remembered, the event's own ids are tried, and if those are
                // missing too, nothing is posted.
                PostDeviceChange(window_, false, it->second.first, it->second.second, node);
                idsByNode_.erase(it);
            } else if (IdsOf(d, vendor, product)) {
                PostDeviceChange(window_, false, vendor, product, node);
            }
        }
        udev_device_unref(d);
    }
}

} // namespace kx
