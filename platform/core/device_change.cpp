/*
 * Turns a hidraw node into a HID interface path and posts it to a window as a device arrival or
 * removal notice.
 */
#include "platform/core/device_change.h"

#include <cstdio>

namespace kx {

std::string HidInterfacePath(uint16_t vendor, uint16_t product, const std::string &node)
{
    char ids[40];
    // Lower-case hex padded to four digits, so vendor 0x483 gives VID_0483.
    std::snprintf(ids, sizeof ids, "HID#VID_%04x&PID_%04x#", vendor, product);
    return ids + node;
}

bool PostDeviceChange(WindowHandle window, bool arrived, uint16_t vendor, uint16_t product, const std::string &node)
{
    auto record = std::make_unique<DeviceInterfaceRecord>();
    record->path = HidInterfacePath(vendor, product, node);
    return PostMessage(window, WM_DEVICECHANGE, arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, 0,
                       std::move(record));
}

} // namespace kx
