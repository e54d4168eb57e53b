#pragma once
// One handle to the amplifier's USB HID interface.
//
// The link talks to the amplifier only through this interface, so the same
// code drives the real device (hidapi) and the simulated one. A handle is
// opened once; destroying it closes it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kx {

// Why the last Open failed.
enum class HidOpenError {
    None,
    InitFailed,        // the HID library could not start
    NotFound,          // no device with this vendor and product id
    NoPermission,      // the device is present but its node may not be opened
    OpenFailed,        // present and accessible, yet opening failed
    DescriptorsFailed, // opened, but too few descriptor strings could be read
};

inline const char *HidOpenErrorName(HidOpenError error)
{
    switch (error) {
    case HidOpenError::None: return "none";
    case HidOpenError::InitFailed: return "init failed";
    case HidOpenError::NotFound: return "not found";
    case HidOpenError::NoPermission: return "no permission";
    case HidOpenError::OpenFailed: return "open failed";
    case HidOpenError::DescriptorsFailed: return "descriptor strings unreadable";
    }
    return "?";
}

enum class HidString { Manufacturer, Product, SerialNumber, Indexed1 };

class HidDevice {
public:
    virtual ~HidDevice() = default;

    // Starts the HID library and opens the first device with these ids.
    [[nodiscard]] virtual bool Open(uint16_t vendorId, uint16_t productId) = 0;
    virtual HidOpenError OpenError() const = 0;

    // Reads one descriptor string (at most 255 characters).
    [[nodiscard]] virtual bool ReadString(HidString which, std::wstring &out) = 0;
    [[nodiscard]] virtual bool SetNonBlocking(bool on) = 0;

    // Writes one output report (report id first). Returns the bytes written or -1.
    virtual int Write(const uint8_t *report, size_t length) = 0;
    // Reads one input report. Returns the bytes read, 0 on time-out, -1 on error.
    virtual int ReadTimeout(uint8_t *buffer, size_t length, int timeoutMs) = 0;

    // The library's text for the last failure.
    virtual std::string ErrorText() = 0;
    virtual void Close() = 0;
};

// Makes a fresh, unopened handle; the link calls it at every Open.
using HidDeviceFactory = std::function<std::unique_ptr<HidDevice>()>;

} // namespace kx
