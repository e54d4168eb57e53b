#pragma once
// One exchange with the amplifier at a time: held from a command's write to
// the end of its reply's read, whichever thread exchanges.
//
// A waiter waits for the exchange in progress, but not for ever: it gives up
// `waitBeyond` after the moment the holder promised to be done, so a wedged
// holder cannot stall every other sender.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kx {

class ExchangeLock {
public:
    using Clock = std::chrono::steady_clock;
    enum class Result { Acquired, TimedOut, Cancelled };

    // holdFor: how long this caller expects to keep the lock once it has it.
    // cancelled: checked whenever the waiter wakes; true gives up at once.
    [[nodiscard]] Result Acquire(std::chrono::milliseconds holdFor, std::chrono::milliseconds waitBeyond,
                                 const std::function<bool()> &cancelled = {});
    void Release();
    // Wakes waiters so they re-check their cancel condition.
    void WakeWaiters();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool held_ = false;
    Clock::time_point holderDone_{};
};

// Releases on scope exit.
class ExchangeGuard {
public:
    explicit ExchangeGuard(ExchangeLock &lock) : lock_(lock) {}
    ~ExchangeGuard() { lock_.Release(); }
    ExchangeGuard(const ExchangeGuard &) = delete;
    ExchangeGuard &operator=(const ExchangeGuard &) = delete;

private:
    ExchangeLock &lock_;
};

} // namespace kx
