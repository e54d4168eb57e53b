/*
 * Converts scene name slots between their 16 raw bytes, UTF-16 text and Base64 text. Decoding
 * never keeps part of a name: a character outside the alphabet, a length no Base64 text can have,
 * or more than 16 decoded bytes each give an all-zero slot, which is an empty name. On the UTF-16
 * side each code unit is stored low byte first, two bytes per character.
 */
#include "profiles/scene_names.h"

#include "platform/log/diag_log.h"

#include <algorithm>

namespace kx::profiles {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Position of c in kAlphabet, or -1 for any other character, which makes DecodeSceneNameSlot
// refuse the whole text.
int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift : {18, 12, 6, 0})
            out += kAlphabet[(v >> shift) & 0x3F];
    }
    // One or two bytes are left over: one byte gives two characters and "==", two give three
    // characters and "=". A full 16-byte slot is five groups plus one byte, so 24 characters.
    const size_t rest = bytes.size() - i;
    if (rest != 0) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            v |= uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 0x3F];
        out += kAlphabet[(v >> 12) & 0x3F];
        out += rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
        out += '=';
    }
    return out;
}

SceneNameSlot DecodeSceneNameSlot(std::string_view text)
{
    SceneNameSlot slot{};
    // Padding only ends the text; an unpadded last group is accepted too.
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    // Each character carries 6 bits, so a last group of a single character holds no whole byte,
    // while groups of 2, 3 or 4 characters give 1, 2 or 3 bytes. Example: 22 characters give 5 × 3
    // + 1 = 16 bytes, the most a slot can take.
    if (text.size() % 4 == 1) {
        KX_LOG("scene name \"%.*s\" is no Base64 text; the name is left empty\n", int(text.size()), text.data());
        return {};
    }
    const size_t decoded = text.size() / 4 * 3 + (text.size() % 4 == 0 ? 0 : text.size() % 4 - 1);
    if (decoded > kSceneNameBytes) {
        KX_LOG("scene name of %zu bytes does not fit its 16-byte slot; the name is left empty\n", decoded);
        return {};
    }
    uint32_t acc = 0;
    int bits = 0;
    size_t out = 0;
    for (char c : text) {
        const int v = SextetOf(c);
        if (v < 0) {
            KX_LOG("scene name \"%.*s\" is no Base64 text; the name is left empty\n", int(text.size()), text.data());
            return {};
        }
        // Bits gather at the low end of acc; once 8 or more are waiting, the oldest 8 form the
        // next byte, and the few bits left at the end, the padding of the last group, are dropped.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            slot[out++] = uint8_t(acc >> bits);
        }
    }
    return slot;
}

SceneNameSlot SceneNameSlotFromUtf16(std::u16string_view name)
{
    SceneNameSlot slot{};
    // With 7 characters at most, bytes 14 and 15 always stay zero and serve as the terminator.
    const size_t n = std::min(name.size(), kMaxSceneNameChars);
    for (size_t i = 0; i < n; ++i) {
        slot[2 * i] = uint8_t(name[i] & 0xFF);
        slot[2 * i + 1] = uint8_t(name[i] >> 8);
    }
    return slot;
}

std::u16string Utf16FromSceneNameSlot(const SceneNameSlot &slot)
{
    std::u16string name;
    for (size_t i = 0; i + 1 < slot.size(); i += 2) {
        const char16_t c = char16_t(slot[i] | slot[i + 1] << 8);
        if (c == 0)
            break;
        name += c;
    }
    return name;
}

} // namespace kx::profiles
