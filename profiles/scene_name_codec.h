#pragma once
// Scene names as the amplifier stores them: 16 bytes, zero-padded, in an
// 8-bit code page chosen in the settings (GBK unless set; it keeps ASCII as
// it is). The panel holds them as UTF-16 name slots (scene_names.h).
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "profiles/scene_names.h"

namespace kx::profiles {

inline constexpr const char *kDefaultSceneCodePage = "GBK";
// Settings key of the code page ([config] of the settings file).
inline constexpr const char *kSceneCodePageKey = "scene_codepage";

using DeviceSceneName = std::array<uint8_t, kSceneNameBytes>;

// The name in a device record: the bytes up to the first zero, converted.
// A byte sequence the code page does not know ends the name there; a name
// of more than 7 characters keeps its first 7. A code page iconv does not
// know is logged and GBK is used instead.
SceneNameSlot SlotFromDeviceName(std::span<const uint8_t> bytes, const std::string &codePage);

// The slot's name for the amplifier. A character the code page cannot
// encode goes out as "?"; the name is cut before a character that would not
// fit the 16 bytes whole.
DeviceSceneName DeviceNameFromSlot(const SceneNameSlot &slot, const std::string &codePage);

} // namespace kx::profiles
