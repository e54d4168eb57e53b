#pragma once
// Device plug notices as the main window receives them: message 0x0219 with
// the kind of change in wParam and the interface in a record. The path
// carries "HID" and the vendor and product ids as "%04x", so the window can
// match our amplifier by substring.
#include "platform/core/message_bus.h"

#include <cstdint>
#include <string>

namespace kx {

inline constexpr uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr uint32_t DBT_DEVNODES_CHANGED = 0x0007;
inline constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr uint32_t DBT_DEVTYP_DEVICEINTERFACE = 5;

struct DeviceInterfaceRecord : MessageRecord {
    uint32_t deviceType = DBT_DEVTYP_DEVICEINTERFACE;
    std::string path;
};

// "HID#VID_0483&PID_5750#/dev/hidraw3" style path of a hidraw node.
std::string HidInterfacePath(uint16_t vendor, uint16_t product, const std::string &node);

// Posts one plug notice to `window`.
bool PostDeviceChange(WindowHandle window, bool arrived, uint16_t vendor, uint16_t product, const std::string &node);

} // namespace kx
