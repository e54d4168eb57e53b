#pragma once
// Waiting on the Qt event loop inside GoogleTest cases.
//
// Both helpers report a time-out themselves, as a non-fatal failure at the
// caller's line, and return false; a caller that cannot go on without the
// awaited state writes ASSERT_TRUE(WaitFor(...)), others just call them.
#include <chrono>
#include <functional>
#include <source_location>
#include <string_view>

namespace kx::test {

inline constexpr std::chrono::milliseconds kWaitLimit{5000};

// Runs the event loop until done() holds; `what` names the awaited state in
// the failure.
bool WaitFor(const std::function<bool()> &done, std::string_view what,
             std::chrono::milliseconds limit = kWaitLimit,
             std::source_location where = std::source_location::current());

// Runs every event posted to this thread before the call (at normal or high
// priority), window messages included, since the event loop delivers them
// in the order they were posted. For checks that something did not happen.
bool DrainPostedEvents(std::source_location where = std::source_location::current());

} // namespace kx::test
