/*
 * Holds edits in a mutex-guarded deque in arrival order: Push adds one and wakes a waiter, PopFor
 * takes the oldest or waits a bounded time, and TakeAll empties what remains.
 */
#include "link/command_queue.h"

namespace kx {

void CommandQueue::Push(CommandRecord record)
{
    {
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
    }
    cv_.notify_one();
}

std::optional<CommandRecord> CommandQueue::PopFor(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    // Waits only once, so a spurious wake or WakeAll returns empty before the time runs out;
    // callers poll again.
    if (records_.empty())
        cv_.wait_for(lock, wait);
    if (records_.empty())
        return std::nullopt;
    CommandRecord record = std::move(records_.front());
    records_.pop_front();
    return record;
}

std::vector<CommandRecord> CommandQueue::TakeAll()
{
    std::lock_guard lock(mutex_);
    std::vector<CommandRecord> all(std::make_move_iterator(records_.begin()),
                                   std::make_move_iterator(records_.end()));
    records_.clear();
    return all;
}

size_t CommandQueue::Size() const
{
    std::lock_guard lock(mutex_);
    return records_.size();
}

void CommandQueue::WakeAll()
{
    // Taking the mutex orders the wake-up after a waiter's emptiness check.
    { std::lock_guard lock(mutex_); }
    cv_.notify_all();
}

} // namespace kx
