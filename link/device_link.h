#pragma once
// The connection to the amplifier: one HID handle, the write and read paths,
// the frame parser fed by every read, and a command queue drained by the
// worker thread "McuCmdThread".
//
// One exchange at a time: a command's write and its reply's read happen
// under one exchange lock, whether the worker, the GUI thread or a
// background thread sends. Replies are decoded on the thread that read them
// and reach windows only as posted messages.
#include "link/byte_ring.h"
#include "link/command_queue.h"
#include "link/device_state.h"
#include "link/exchange_lock.h"
#include "link/frame.h"
#include "link/frame_parser.h"
#include "link/link_windows.h"
#include "platform/hid/hid_device.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace kx {

inline constexpr uint16_t kAmplifierVendorId = 0x0483;
inline constexpr uint16_t kAmplifierProductId = 0x5750;
inline constexpr int kReplyTimeoutMs = 10000;   // default wait for a reply
inline constexpr int kWriteWaitMs = 2000;       // a sender waits this long beyond the exchange in progress
inline constexpr int kWorkerPollMs = 5;         // worker's idle poll of the queue

struct LinkOptions {
    // Makes the handle Open uses; required.
    HidDeviceFactory deviceFactory;
    // Maps a requested time-out in ms to the one actually waited. Tests
    // shrink the long reply time-outs with it; empty means unchanged.
    std::function<int(int)> timeoutPolicy;
};

class DeviceLink {
public:
    explicit DeviceLink(LinkOptions options);
    ~DeviceLink();
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

    // Opens the amplifier (an open handle is closed first). On failure the
    // link stays closed and LastOpenError() says why.
    [[nodiscard]] bool Open();
    bool IsOpen() const { return open_.load(); }
    HidOpenError LastOpenError() const { return lastOpenError_.load(); }
    // Ends any read in progress, optionally says goodbye (PC_Connect 0), closes.
    void CloseHIDDevice(bool sayGoodbye);

    // immediately: write the command and, when timeoutMs > 0, read one reply
    // report, on the calling thread under the exchange lock. True when the
    // write succeeded and (if a read was asked for) bytes arrived.
    // Otherwise: queue it for the worker; false when the queue is disabled
    // (the command is dropped) or the link is closed.
    [[nodiscard]] bool SendCtrlCommand(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n,
                                       bool immediately = true, int timeoutMs = kReplyTimeoutMs);
    // Reads one report and feeds it to the parser. True when bytes arrived.
    [[nodiscard]] bool ReadHIDData(int timeoutMs);

    void EnableQueue() { queueEnabled_.store(true); }
    void DisableQueue() { queueEnabled_.store(false); }
    bool QueueEnabled() const { return queueEnabled_.load(); }
    size_t QueuedCount() const { return queue_.Size(); }

    DeviceState &State() { return state_; }
    const DeviceState &State() const { return state_; }
    LinkWindows &Windows() { return windows_; }
    // Receiver of decoded frames (null: frames are only logged).
    void SetFrameSink(FrameSink *sink);

    int LastReadLength() const { return lastReadLength_.load(); }

    // --- command catalogue ---
    // --- end of command catalogue ---

private:
    // Both expect the exchange lock held.
    [[nodiscard]] bool WriteLocked(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n);
    [[nodiscard]] bool ReadLocked(int timeoutMs);
    [[nodiscard]] bool Exchange(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n,
                                int timeoutMs);
    void CloseLocked(bool sayGoodbye);
    void WorkerLoop();
    int Effective(int timeoutMs) const;

    LinkOptions options_;
    DeviceState state_;
    LinkWindows windows_;

    std::atomic<bool> workerRunning_{true};
    std::atomic<bool> queueEnabled_{false};
    std::atomic<bool> open_{false};
    std::atomic<int> closers_{0};   // > 0 while someone closes: reads in progress end
    std::atomic<HidOpenError> lastOpenError_{HidOpenError::None};
    std::atomic<int> writeBusy_{0};
    std::atomic<int> lastReadLength_{0};
    std::atomic<int64_t> lastWriteTick_{0};

    CommandQueue queue_;
    ExchangeLock exchange_;
    // Guarded by exchange_:
    std::unique_ptr<HidDevice> device_;
    ByteRing ring_;
    std::array<uint8_t, kReportSize> receiveBuffer_{};
    FrameParser parser_;

    std::thread worker_;
};

} // namespace kx
