/*
 * Builds and checks firmware image files: a 16-byte header followed by the payload. The header
 * holds four magic bytes, a format byte, the kind, the main and slave version, then the payload
 * size and its CRC-32, each written as four little-endian bytes. MakeImage writes exactly the
 * layout that CheckImage reads back, through the same PutU32/GetU32 and Crc helpers. KindOfFile
 * maps exact file names to kinds, and ParseVersion reads "main.slave" text for the version bytes.
 */
#include "tools/fw_image.h"

#include <zlib.h>

#include <charconv>

namespace kx::fw {

namespace {

constexpr char kMagic[4] = {'K', 'X', 'F', 'W'};
constexpr uint8_t kFormat = 1;

// Lowest byte first. For example, 0x01020304 is appended as 04 03 02 01.
void PutU32(std::string &s, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        s.push_back(char(uint8_t(v >> shift)));
}

// Undoes PutU32 by reading the four bytes from the highest down. The caller must ensure at + 4 is
// within the view, which CheckImage does by testing the length first.
uint32_t GetU32(std::string_view s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(s[at + size_t(i)]);
    return v;
}

uint32_t Crc(std::string_view bytes)
{
    // zlib's CRC-32 started from its initial value, so MakeImage and CheckImage agree on the same
    // bytes.
    return uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size())));
}

} // namespace

std::optional<ImageKind> KindOfFile(std::string_view name)
{
    // Names must match exactly, case included. Two names map to each loader kind.
    if (name == "jl_isd.bin" || name == "CS4953.bin")
        return ImageKind::Loader;
    if (name == "jl_isd.fw" || name == "CS4953.fw")
        return ImageKind::LoaderConfig;
    if (name == "app.bin")
        return ImageKind::App;
    if (name == "dsp_image.bin")
        return ImageKind::Dsp;
    if (name == "cfg_tool.bin")
        return ImageKind::ConfigTool;
    return std::nullopt;
}

std::string MakeImage(ImageKind kind, uint8_t mainVersion, uint8_t slaveVersion, uint32_t payloadSize)
{
    std::string payload(payloadSize, '\0');
    // The seed depends only on the kind, so the same kind and size always give the same payload
    // bytes, whatever the versions.
    uint32_t x = 0x9E3779B9u * (uint32_t(kind) + 1);  // xorshift: a pattern, not data from anywhere
    for (char &c : payload) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(uint8_t(x));
    }
    // Offsets 0–3 magic, 4 format, 5 kind, 6 main, 7 slave, 8–11 size, 12–15 CRC, 16 bytes in all,
    // matching kHeaderSize.
    std::string image(kMagic, sizeof kMagic);
    image.push_back(char(kFormat));
    image.push_back(char(kind));
    image.push_back(char(mainVersion));
    image.push_back(char(slaveVersion));
    PutU32(image, payloadSize);
    PutU32(image, Crc(payload));
    return image + payload;
}

std::optional<ImageInfo> CheckImage(std::string_view bytes, ImageKind expected, std::string *problem)
{
    auto fail = [problem](const char *text) -> std::optional<ImageInfo> {
        if (problem)
            *problem = text;
        return std::nullopt;
    };
    // The length is checked first so the header reads at offsets 4 to 15 stay in bounds.
    if (bytes.size() < kHeaderSize || bytes.substr(0, 4) != std::string_view(kMagic, 4))
        return fail("not a firmware image");
    if (uint8_t(bytes[4]) != kFormat)
        return fail("unknown image format");
    ImageInfo info;
    info.kind = ImageKind(uint8_t(bytes[5]));
    info.mainVersion = uint8_t(bytes[6]);
    info.slaveVersion = uint8_t(bytes[7]);
    info.payloadSize = GetU32(bytes, 8);
    if (info.kind != expected)
        return fail("image of another kind");
    // The match must be exact: both trailing bytes and a truncated payload fail.
    if (bytes.size() - kHeaderSize != info.payloadSize)
        return fail("image length does not match its header");
    if (Crc(bytes.substr(kHeaderSize)) != GetU32(bytes, 12))
        return fail("image checksum does not match");
    return info;
}

bool ParseVersion(std::string_view text, uint8_t &mainVersion, uint8_t &slaveVersion)
{
    // For "1.41", dot is 1, m is 1 and s is 41. Input such as "1.41.2" fails because parsing stops
    // at the second dot before the end.
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return false;
    unsigned m = 0, s = 0;
    const char *end = text.data() + text.size();
    auto r1 = std::from_chars(text.data(), text.data() + dot, m);
    auto r2 = std::from_chars(text.data() + dot + 1, end, s);
    // Both halves must consume their whole range and be non-empty. Each value must fit a byte, so
    // "256.0", ".5" and "5." all return false with the outputs untouched.
    if (r1.ec != std::errc() || r1.ptr != text.data() + dot || r2.ec != std::errc() || r2.ptr != end || dot == 0 ||
        dot + 1 == text.size() || m > 255 || s > 255)
        return false;
    mainVersion = uint8_t(m);
    slaveVersion = uint8_t(s);
    return true;
}

} // namespace kx::fw
