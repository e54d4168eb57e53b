/*
 * Declares the HidDevice that SimulatedAmplifier::Factory hands the link: it checks the vendor and
 * product ids on Open, answers fixed descriptor strings, and forwards writes and reads to the
 * amplifier with its plug generation.
 */
#pragma once
// One open handle to the simulated amplifier, as the link sees a USB device.
#include "platform/hid/hid_device.h"

#include <atomic>
#include <memory>

namespace kx::sim {

class SimulatedAmplifier;

class SimHidDevice final : public HidDevice {
public:
    explicit SimHidDevice(std::shared_ptr<SimulatedAmplifier> amplifier);
    ~SimHidDevice() override;

    [[nodiscard]] bool Open(uint16_t vendorId, uint16_t productId) override;
    HidOpenError OpenError() const override { return openError_; }
    [[nodiscard]] bool ReadString(HidString which, std::wstring &out) override;
    [[nodiscard]] bool SetNonBlocking(bool on) override;
    int Write(const uint8_t *report, size_t length) override;
    int ReadTimeout(uint8_t *buffer, size_t length, int timeoutMs) override;
    std::string ErrorText() override { return errorText_; }
    void Close() override;

private:
    std::shared_ptr<SimulatedAmplifier> amplifier_;
    // Set by Open; the amplifier fails every write and read once an unplug has moved past it.
    uint64_t generation_ = 0;
    std::atomic<bool> open_{false};
    std::atomic<bool> closed_{false};
    HidOpenError openError_ = HidOpenError::None;
    std::string errorText_;
};

} // namespace kx::sim
