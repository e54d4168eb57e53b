/*
 * Converts memory-window numbers between text and 32-bit words: it parses C-style prefixes, shows
 * a fixed-width hex form, and writes a signed decimal text for the settings file.
 */
#include "dialogs/number_entry.h"

#include <cstdio>
#include <cstdlib>

namespace kx {
namespace {

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v >= 0 && v < base ? v : -1;
}

} // namespace

uint32_t ParseMemoryNumber(const std::string &text)
{
    size_t pos = 0;
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        pos = 2;
    } else if (!text.empty() && text[0] == '0') {
        base = 8;
        pos = 1;
    }
    uint32_t value = 0;  // unsigned arithmetic wraps: modulo 2^32
    for (; pos < text.size(); ++pos) {
        const int digit = DigitValue(text[pos], base);
        if (digit < 0)
            break;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    return value;
}

std::string FormatMemoryNumber(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

std::string MemorySettingText(uint32_t value)
{
    // The word is stored as the signed reading of its bits: 0xFFFFFFFF is written "-1", and
    // MemoryFromSettingText casts -1 back to 0xFFFFFFFF.
    return std::to_string(static_cast<int32_t>(value));
}

uint32_t MemoryFromSettingText(const std::string &text)
{
    // Older files may hold any decimal; keep its low 32 bits.
    return static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 10));
}

} // namespace kx
