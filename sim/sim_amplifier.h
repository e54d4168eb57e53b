#pragma once
// The simulated amplifier behind a simulated USB HID interface.
//
// Reports the panel writes are taken apart into frames; each frame goes to
// the Responder, whose answers are packed into 64-byte input reports (with
// the configured faults) and queued for the panel to read. Unplugging it
// kills every open handle; plugging it back lets the next Open succeed.
#include "platform/hid/hid_device.h"
#include "sim/faults.h"
#include "sim/responder.h"
#include "sim/wire_capture.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace kx::sim {

class SimulatedAmplifier : public std::enable_shared_from_this<SimulatedAmplifier> {
public:
    using Clock = std::chrono::steady_clock;
    using InputReport = std::array<uint8_t, 64>;
    using PlugListener = std::function<void(bool plugged)>;

    // Defaults to a BasicResponder.
    static std::shared_ptr<SimulatedAmplifier> Create(std::shared_ptr<Responder> responder = nullptr);

    void SetResponder(std::shared_ptr<Responder> responder);
    void SetFaults(const SimFaults &faults);
    SimFaults Faults() const;

    void Plug();
    void Unplug();
    bool Plugged() const;
    // Called (outside the amplifier's lock) on every plug and unplug.
    void SetPlugListener(PlugListener listener);

    WireCapture &Capture() { return capture_; }

    // Makes handles for DeviceLink::Open.
    HidDeviceFactory Factory();

    // Handles opened and not yet closed.
    int OpenHandles() const;
    uint64_t ReportsWritten() const;
    uint64_t ReportsRead() const;

private:
    friend class SimHidDevice;
    struct Queued {
        InputReport bytes;
        Clock::time_point readyAt;
    };

    SimulatedAmplifier() = default;

    // Calls from the handles; `generation` is the plug generation the handle was opened in.
    bool OpenHandle(uint64_t &generation, HidOpenError &error);
    void HandleClosed();
    bool DescriptorStringsFail() const;
    int WriteReport(uint64_t generation, const uint8_t *report, size_t length);
    int ReadReport(uint64_t generation, const std::atomic<bool> &closed, uint8_t *buffer, size_t length, int timeoutMs);
    int TakeReport(uint64_t generation, const std::atomic<bool> &closed, uint8_t *buffer, size_t length,
                         int timeoutMs, bool &unplugged);

    void QueueReplyLocked(const FrameBytes &frame, Clock::time_point readyAt);
    void UnplugLocked();
    void NotifyPlug(bool plugged);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::shared_ptr<Responder> responder_;
    SimFaults faults_;
    bool plugged_ = true;
    uint64_t generation_ = 1;
    std::deque<Queued> input_;
    int openHandles_ = 0;
    uint64_t written_ = 0;
    uint64_t read_ = 0;
    uint8_t noiseSeed_ = 0;
    uint64_t replyFrames_ = 0;   // reply frames queued, for SimFaults::faultEvery
    PlugListener plugListener_;
    std::mutex listenerMutex_;
    WireCapture capture_;
};

} // namespace kx::sim
