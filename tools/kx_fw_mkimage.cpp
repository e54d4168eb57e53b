// Makes one stand-in firmware image for the built-in firmware archive.
//
//   kx_fw_mkimage <image name> <main>.<slave> <payload bytes> <output file>
//
// The image name says what it is for ("app.bin", "CS4953.bin", ...); the
// payload is a fixed pattern, so the build always makes the same bytes.
#include "tools/fw_image.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char **argv)
{
    using namespace kx::fw;
    if (argc != 5) {
        std::fprintf(stderr, "usage: kx_fw_mkimage <image name> <main>.<slave> <payload bytes> <output file>\n");
        return 2;
    }
    const auto kind = KindOfFile(argv[1]);
    uint8_t mainVersion = 0, slaveVersion = 0;
    if (!kind || !ParseVersion(argv[2], mainVersion, slaveVersion)) {
        std::fprintf(stderr, "kx_fw_mkimage: unknown image name %s or version %s\n", argv[1], argv[2]);
        return 2;
    }
    const long size = std::strtol(argv[3], nullptr, 10);
    if (size <= 0 || size > (16 << 20)) {
        std::fprintf(stderr, "kx_fw_mkimage: payload size %s out of range\n", argv[3]);
        return 2;
    }
    const std::string image = MakeImage(*kind, mainVersion, slaveVersion, uint32_t(size));
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out.write(image.data(), std::streamsize(image.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "kx_fw_mkimage: %s not written\n", argv[4]);
        return 1;
    }
    return 0;
}
