#pragma once
// The firmware images our stand-in download program writes: a small header
// (what the image is for, the firmware version it carries, its length and
// checksum) in front of the payload. The build makes them for the built-in
// firmware archive; tests make broken ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx::fw {

enum class ImageKind : uint8_t {
    Loader = 1,        // jl_isd.bin (packed as CS4953.bin)
    LoaderConfig = 2,  // jl_isd.fw (packed as CS4953.fw)
    App = 3,           // app.bin
    Dsp = 4,           // dsp_image.bin
    ConfigTool = 5,    // cfg_tool.bin
};

inline constexpr size_t kHeaderSize = 16;

struct ImageInfo {
    ImageKind kind = ImageKind::App;
    uint8_t mainVersion = 0;
    uint8_t slaveVersion = 0;
    uint32_t payloadSize = 0;
};

// The kind an image file of this name holds; none for other names.
std::optional<ImageKind> KindOfFile(std::string_view fileName);

// An image of `payloadSize` bytes whose payload is a fixed pattern of the kind.
std::string MakeImage(ImageKind kind, uint8_t mainVersion, uint8_t slaveVersion, uint32_t payloadSize);

// Reads and checks an image: its header, its length and its checksum, and
// that it is of the kind expected. On failure, *problem says what is wrong.
std::optional<ImageInfo> CheckImage(std::string_view bytes, ImageKind expected, std::string *problem);

// "1.41" -> 1, 41. False for anything else.
[[nodiscard]] bool ParseVersion(std::string_view text, uint8_t &mainVersion, uint8_t &slaveVersion);

} // namespace kx::fw
