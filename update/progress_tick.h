#pragma once
// The progress animation of a download: the tool says nothing the panel can
// read until it ends, so the bar creeps on a timer, each step slower than
// the one before, and stops at 80 until the outcome is known.
namespace kx {

inline constexpr int kTickCeiling = 80;

// One tick (every 500 ms): returns the value to show after `value`. The
// counter is the window kind's own, kept across runs.
int ProgressTick(int value, int &counter);

} // namespace kx
