#pragma once
// Ids of the window messages that carry decoded replies to the windows.
#include <cstdint>

namespace kx {

inline constexpr uint32_t WM_READ_DSP_VALUE = 1234;
inline constexpr uint32_t WM_READ_MCU_VALUE = 1235;
inline constexpr uint32_t WM_READ_SENCE_VALUE = 1237;
inline constexpr uint32_t WM_SENCE_DELETED = 1238;
inline constexpr uint32_t WM_HANDSHAKE_REFUSED = 1239;
inline constexpr uint32_t WM_READ_MEM_VALUE = 1249;
inline constexpr uint32_t WM_SENCE_ID = 1250;

} // namespace kx
