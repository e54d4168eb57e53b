#pragma once
// Number entry of the DSP memory window: C-style base prefixes, digits up to
// the first character that is not one of the base, value modulo 2^32.
#include <cstdint>
#include <string>

namespace kx {

uint32_t ParseMemoryNumber(const std::string &text);

// "0x%08x", how both edits show their value.
std::string FormatMemoryNumber(uint32_t value);

// The settings file keeps the word as a signed decimal ("%d" of the 32 bits).
std::string MemorySettingText(uint32_t value);
uint32_t MemoryFromSettingText(const std::string &text);

} // namespace kx
