/*
 * Serialises exchanges using one mutex, a held flag and the holder's promised finish time. Acquire
 * waits on the condition variable, and Release and WakeWaiters wake every waiter. Each Acquired
 * result must be followed by one Release, which ExchangeGuard makes on scope exit.
 */
#include "link/exchange_lock.h"

namespace kx {

ExchangeLock::Result ExchangeLock::Acquire(std::chrono::milliseconds holdFor, std::chrono::milliseconds waitBeyond,
                                           const std::function<bool()> &cancelled)
{
    std::unique_lock lock(mutex_);
    while (held_) {
        if (cancelled && cancelled())
            return Result::Cancelled;
        // The deadline is recomputed on every pass from the current holder's promise, so a waiter
        // that sees a new holder take over gets a fresh waitBeyond.
        const Clock::time_point giveUp = holderDone_ + waitBeyond;
        if (Clock::now() >= giveUp)
            return Result::TimedOut;
        // Wake at least every 50 ms: the cancel condition may change without a notify.
        cv_.wait_until(lock, std::min(giveUp, Clock::now() + std::chrono::milliseconds(50)));
    }
    if (cancelled && cancelled())
        return Result::Cancelled;
    held_ = true;
    holderDone_ = Clock::now() + holdFor;
    return Result::Acquired;
}

void ExchangeLock::Release()
{
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    cv_.notify_all();
}

void ExchangeLock::WakeWaiters()
{
    { std::lock_guard lock(mutex_); }
    cv_.notify_all();
}

} // namespace kx
