#pragma once
// How long the panel takes to show itself, for the latency benchmark.
//
// With KX_STARTUP_PROBE set in the environment, the panel writes one line
// to standard error once its main window has been painted for the first
// time (the moment its last widget's paint ended; the flush follows at
// once):
//
//   kx-first-paint main_us=<since main() began> mono_ns=<CLOCK_MONOTONIC>
//                  cpu_us=<process CPU time> gui_cpu_us=<this thread's CPU time>
//
// The monotonic stamp lets the caller also count the time before main()
// (loading the program and its libraries). Set to "quit", the panel then
// ends as if its window had been closed. Without the variable nothing is
// watched and nothing is written.
class QWidget;

namespace kx {

inline constexpr const char *kStartupProbeEnv = "KX_STARTUP_PROBE";

// The first statement of main(): the moment the start-up is measured from.
void NoteMainEntered();

// Reports the first complete paint of `window` as above, when asked to.
void ReportFirstPaint(QWidget *window);

} // namespace kx
