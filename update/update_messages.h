#pragma once
// Messages the firmware-update workers post to their window, and the
// window's progress timer.
#include <cstdint>

namespace kx {

inline constexpr uint32_t WM_UPDATE_PROGRESS = 1255;        // wParam: percent
inline constexpr uint32_t WM_UPDATE_FAILED = 1257;          // the run ended without the marker
inline constexpr uint32_t WM_LOAD_FW_FAIL = 1258;           // the package could not be prepared
inline constexpr uint32_t WM_UPDATE_STARTED = 1259;         // the forced download starts
inline constexpr uint32_t WM_UPDATE_REPLUG = 1261;          // finished; the amplifier must come back
inline constexpr uint32_t WM_UPDATE_RESET_PROGRESS = 1263;  // a run starts: progress back to 0
inline constexpr int UPDATE_TICK_TIMER = 4113;
inline constexpr int kUpdateTickMs = 500;
// The wait for the download tool (five minutes).
inline constexpr int kDownloadTimeoutMs = 300000;

} // namespace kx
