#pragma once
// Name slots of the ten stored scenes: 16 bytes each, the name as UTF-16LE
// text ending in a zero character and zero-padded (at most 7 characters).
// Whole configurations carry each slot as Base64 text.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/limits.h"

namespace kx::profiles {

inline constexpr size_t kSceneNameBytes = 16;
inline constexpr size_t kMaxSceneNameChars = kSceneNameBytes / 2 - 1;

using SceneNameSlot = std::array<uint8_t, kSceneNameBytes>;
using SceneNameSlots = std::array<SceneNameSlot, kSceneCount>;  // scene 1 first

// Standard Base64 (RFC 4648 alphabet, "=" filling the last group).
std::string EncodeBase64(std::span<const uint8_t> bytes);

// A slot from its Base64 text. Text that is not Base64, or that decodes to
// more than 16 bytes, leaves the slot zeroed (an empty name): a name cut to
// 16 bytes could lose its terminator half-way through a character.
SceneNameSlot DecodeSceneNameSlot(std::string_view base64);

// The first 7 characters of `name`, terminated and zero-padded.
SceneNameSlot SceneNameSlotFromUtf16(std::u16string_view name);
// The name up to its terminator (8 characters at most when none is stored).
std::u16string Utf16FromSceneNameSlot(const SceneNameSlot &slot);

} // namespace kx::profiles
