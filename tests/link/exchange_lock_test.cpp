// The exchange lock's waiting rules: a waiter gets the lock when the holder
// lets go, gives up only well after the holder's promised end, and stops at
// once when its cancel condition turns true.
#include "link/exchange_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kx {
namespace {

using std::chrono::milliseconds;
using Result = ExchangeLock::Result;

TEST(ExchangeLock, WaiterGetsTheLockWhenTheHolderReleases)
{
    ExchangeLock lock;
    ASSERT_EQ(lock.Acquire(milliseconds(1000), milliseconds(0)), Result::Acquired);
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        got = lock.Acquire(milliseconds(10), milliseconds(2000)) == Result::Acquired;
        lock.Release();
    });
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(got.load());
    lock.Release();
    waiter.join();
    EXPECT_TRUE(got.load());
}

TEST(ExchangeLock, WaiterGivesUpOnlyAfterTheHoldersPromisedEnd)
{
    ExchangeLock lock;
    ASSERT_EQ(lock.Acquire(milliseconds(40), milliseconds(0)), Result::Acquired);   // never released
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lock.Acquire(milliseconds(10), milliseconds(20)), Result::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(60));
}

TEST(ExchangeLock, CancelledWaiterStopsWithoutTheLock)
{
    ExchangeLock lock;
    ASSERT_EQ(lock.Acquire(milliseconds(60000), milliseconds(0)), Result::Acquired);
    std::atomic<bool> closing{false};
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        result = static_cast<int>(lock.Acquire(milliseconds(10), milliseconds(60000), [&] { return closing.load(); }));
    });
    std::this_thread::sleep_for(milliseconds(10));
    closing = true;
    lock.WakeWaiters();
    waiter.join();
    EXPECT_EQ(result.load(), static_cast<int>(Result::Cancelled));
}

} // namespace
} // namespace kx
