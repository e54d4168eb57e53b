#pragma once
// The firmware archives' password: settings key "fw_password", defaulting to
// the value the build packed the built-in archives with.
namespace kx {

inline constexpr const char *kFirmwarePasswordKey = "fw_password";
inline constexpr const char *kDefaultFirmwarePassword = KX_FW_PASSWORD_DEFAULT;

} // namespace kx
