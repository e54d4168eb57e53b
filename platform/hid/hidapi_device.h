#pragma once
// The amplifier over USB through hidapi's hidraw backend.
#include "platform/hid/hid_device.h"

#include <string>

struct hid_device_;

namespace kx {

class HidapiDevice final : public HidDevice {
public:
    HidapiDevice() = default;
    ~HidapiDevice() override;
    HidapiDevice(const HidapiDevice &) = delete;
    HidapiDevice &operator=(const HidapiDevice &) = delete;

    [[nodiscard]] bool Open(uint16_t vendorId, uint16_t productId) override;
    HidOpenError OpenError() const override { return openError_; }
    [[nodiscard]] bool ReadString(HidString which, std::wstring &out) override;
    [[nodiscard]] bool SetNonBlocking(bool on) override;
    int Write(const uint8_t *report, size_t length) override;
    int ReadTimeout(uint8_t *buffer, size_t length, int timeoutMs) override;
    std::string ErrorText() override;
    void Close() override;

    static HidDeviceFactory Factory();

private:
    hid_device_ *handle_ = nullptr;
    HidOpenError openError_ = HidOpenError::None;
    std::string openErrorText_;
};

// Present but not accessible: hidapi enumerates the device (enumeration
// reads sysfs, which needs no rights) yet its /dev/hidrawN node is not
// readable and writable by this user. Returns the first such node, or empty.
std::string FindInaccessibleNode(uint16_t vendorId, uint16_t productId);

} // namespace kx
