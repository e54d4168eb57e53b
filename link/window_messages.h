#pragma once
// Ids of the window messages that carry decoded replies and connection
// events to the windows.
#include <cstdint>

namespace kx {

inline constexpr uint32_t WM_READ_DSP_VALUE = 1234;
inline constexpr uint32_t WM_READ_MCU_VALUE = 1235;
inline constexpr uint32_t WM_READ_SENCE_VALUE = 1237;
inline constexpr uint32_t WM_SENCE_DELETED = 1238;
inline constexpr uint32_t WM_HANDSHAKE_REFUSED = 1239;
// Posted by the factory-reset workers once the amplifier reboots.
inline constexpr uint32_t WM_DEVICE_REBOOT = 1240;
inline constexpr uint32_t WM_READ_MEM_VALUE = 1249;
inline constexpr uint32_t WM_SENCE_ID = 1250;

// Posted by the connection's read thread to the main window.
inline constexpr uint32_t WM_CONNECT_FAIL = 1242;
inline constexpr uint32_t WM_READ_DONE = 1243;
inline constexpr uint32_t WM_DISCONNECT = 1245;
inline constexpr uint32_t WM_FORCE_UPDATE = 1248;
inline constexpr uint32_t WM_DSP_FW_NEWER = 1251;
inline constexpr uint32_t WM_SHOW_LOADING = 1274;
inline constexpr uint32_t WM_HIDE_LOADING = 1275;
// Progress of the initial read: wParam requests done, lParam requests in all.
inline constexpr uint32_t WM_LOADING_PROGRESS = 1276;
// Posted by the controller after an input-source switch: the main window
// (re)starts its main-volume poll with ten reads.
inline constexpr uint32_t WM_START_VOLUME_POLL = 1277;
// A transfer waits for the amplifier: wParam seconds left, lParam seconds in all.
inline constexpr uint32_t WM_LOADING_COUNTDOWN = 1278;
// Posted by the link's worker: a queued edit that could not be sent, or that
// the amplifier never answered however often it went out. The record is an
// UnsentEdit (link/command_queue.h) holding the command.
inline constexpr uint32_t WM_EDIT_NOT_SENT = 1279;

} // namespace kx
