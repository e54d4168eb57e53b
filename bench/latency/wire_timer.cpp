/*
 * Wraps each HID handle that a factory makes in TimedDevice, which forwards every call to the
 * inner handle. Only writes and reads also update the one WireStats that all handles from that
 * wrapped factory share. A write stamps the first write's entry once, and every read that returns
 * data stamps its return; both add their own duration to insideNs, so WindowMs minus InsideMs
 * leaves the time spent between calls. Reset clears the counters before a measurement, and the
 * atomics let the I/O thread update them while another thread reads them.
 */
#include "bench/latency/wire_timer.h"

namespace kx::bench {
namespace {

class TimedDevice final : public HidDevice {
public:
    TimedDevice(std::unique_ptr<HidDevice> inner, std::shared_ptr<WireStats> stats)
        : inner_(std::move(inner)), stats_(std::move(stats))
    {
    }
    bool Open(uint16_t vendorId, uint16_t productId) override { return inner_->Open(vendorId, productId); }
    HidOpenError OpenError() const override { return inner_->OpenError(); }
    bool ReadString(HidString which, std::wstring &out) override { return inner_->ReadString(which, out); }
    bool SetNonBlocking(bool on) override { return inner_->SetNonBlocking(on); }
    int Write(const uint8_t *report, size_t length) override
    {
        const int64_t start = WireStats::Now();
        int64_t none = 0;
        // The exchange succeeds only while the stamp is still 0, so only the first write after a
        // Reset sets it and later writes leave it.
        stats_->firstWriteNs.compare_exchange_strong(none, start);
        const int n = inner_->Write(report, length);
        stats_->insideNs.fetch_add(WireStats::Now() - start);
        // Short or failed writes still count their time but are not counted as a written report.
        if (n == int(length))
            stats_->writes.fetch_add(1);
        return n;
    }
    int ReadTimeout(uint8_t *buffer, size_t length, int timeoutMs) override
    {
        const int64_t start = WireStats::Now();
        const int n = inner_->ReadTimeout(buffer, length, timeoutMs);
        const int64_t end = WireStats::Now();
        stats_->insideNs.fetch_add(end - start);
        // Timeouts (0) and errors (negative) add to insideNs but neither count as a read nor move
        // lastReadNs.
        if (n > 0) {
            stats_->reads.fetch_add(1);
            stats_->lastReadNs.store(end);
        }
        return n;
    }
    std::string ErrorText() override { return inner_->ErrorText(); }
    void Close() override { inner_->Close(); }

private:
    std::unique_ptr<HidDevice> inner_;
    std::shared_ptr<WireStats> stats_;
};

} // namespace

void WireStats::Reset()
{
    firstWriteNs.store(0);
    lastReadNs.store(0);
    insideNs.store(0);
    writes.store(0);
    reads.store(0);
}

int64_t WireStats::Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double WireStats::WindowMs() const
{
    const int64_t first = firstWriteNs.load(), last = lastReadNs.load();
    // A first stamp of 0 means no write since Reset. With first at 1000000 and last at 4500000 the
    // result is 3.5 ms; a last read before the first write gives 0.
    return first > 0 && last > first ? double(last - first) / 1e6 : 0.0;
}

HidDeviceFactory TimedFactory(HidDeviceFactory inner, std::shared_ptr<WireStats> stats)
{
    return [inner = std::move(inner), stats = std::move(stats)]() -> std::unique_ptr<HidDevice> {
        // An empty inner factory, or one that returns no handle, yields no handle, so callers see
        // the same failure they would see without the wrapper.
        std::unique_ptr<HidDevice> device = inner ? inner() : nullptr;
        if (!device)
            return nullptr;
        return std::make_unique<TimedDevice>(std::move(device), stats);
    };
}

} // namespace kx::bench
