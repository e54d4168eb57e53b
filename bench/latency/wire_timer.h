#pragma once
// Times the wire under the panel: a handle that passes every call on to the
// real one (here the simulated amplifier's) and notes when the first report
// went out, when the last one came in, and how long the calls themselves
// took. What lies between the calls is the panel's own time.
#include "platform/hid/hid_device.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace kx::bench {

struct WireStats {
    using Clock = std::chrono::steady_clock;
    std::atomic<int64_t> firstWriteNs{0};   // steady clock, entry of the first write
    std::atomic<int64_t> lastReadNs{0};     // steady clock, return of the last read with data
    std::atomic<int64_t> insideNs{0};       // spent inside writes and reads
    std::atomic<uint64_t> writes{0};        // reports written whole
    std::atomic<uint64_t> reads{0};         // reports read

    void Reset();
    static int64_t Now();
    // Milliseconds from the first write to the last read; 0 when none.
    double WindowMs() const;
    double InsideMs() const { return double(insideNs.load()) / 1e6; }
};

// Wraps a handle maker so that every handle it makes reports to `stats`.
HidDeviceFactory TimedFactory(HidDeviceFactory inner, std::shared_ptr<WireStats> stats);

} // namespace kx::bench
