#pragma once
// What the panel is and which firmware it carries.
namespace kx {

inline constexpr const char *kModelName = "KOV 4.8pin DSP";
inline constexpr int kModelId = 92;
inline constexpr const char *kSoftwareVersion = "v6.7.94";
inline constexpr int kInnerFwMain = 1;
inline constexpr int kInnerFwSlave = 41;
inline constexpr const char *kMainWindowTitle = "KX DSP Audio";
inline constexpr int kMainWindowWidth = 1230;
inline constexpr int kMainWindowHeight = 650;

} // namespace kx
