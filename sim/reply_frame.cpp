/*
 * Builds the simulated amplifier's frames and recovers them from written reports, both sides using
 * FrameChecksum.
 */
#include "sim/reply_frame.h"

namespace kx::sim {

uint8_t FrameChecksum(uint8_t len, uint8_t type, const uint8_t *payload, size_t payloadLength)
{
    // The checksum is the byte that brings LEN, TYPE, payload and itself to zero modulo 256; for
    // LEN 3, TYPE 1 and payload 2, 3 the sum is 9 and the checksum 0xF7.
    unsigned sum = static_cast<unsigned>(len) + type;
    for (size_t i = 0; i < payloadLength; ++i)
        sum += payload[i];
    return static_cast<uint8_t>(0u - sum);
}

FrameBytes MakeFrame(uint8_t type, const std::vector<uint8_t> &payload)
{
    // LEN counts the payload plus the checksum byte, so a whole frame is 4 + LEN bytes.
    const auto len = static_cast<uint8_t>(payload.size() + 1);
    FrameBytes frame(payload.size() + 5);
    frame[0] = 0xAA;
    frame[1] = 0x55;
    frame[2] = len;
    frame[3] = type;
    for (size_t i = 0; i < payload.size(); ++i)
        frame[4 + i] = payload[i];
    frame.back() = FrameChecksum(len, type, payload.data(), payload.size());
    return frame;
}

std::vector<ParsedFrame> ExtractFrames(const uint8_t *bytes, size_t length)
{
    std::vector<ParsedFrame> frames;
    size_t i = 0;
    while (i + 4 < length) {
        if (bytes[i] != 0xAA || bytes[i + 1] != 0x55) {
            ++i;
            continue;
        }
        const uint8_t len = bytes[i + 2];
        const uint8_t type = bytes[i + 3];
        const size_t end = i + 4 + len;   // one past the checksum
        // A LEN under 3 leaves no room for SUBCMD and OPTYPE; each rejected candidate moves on by
        // one byte only, so a header lying inside it is still found.
        if (len < 3 || end > length) {
            ++i;
            continue;
        }
        const uint8_t *payload = bytes + i + 4;
        const size_t payloadLength = len - 1u;
        if (FrameChecksum(len, type, payload, payloadLength) != bytes[end - 1]) {
            ++i;
            continue;
        }
        frames.push_back({type, std::vector<uint8_t>(payload, payload + payloadLength)});
        i = end;
    }
    return frames;
}

} // namespace kx::sim
