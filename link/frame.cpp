/*
 * Encodes outgoing frames into fixed-size reports and computes the checksum that the receive
 * parser also checks. PacketTypeName decides which packet types the parser accepts.
 */
#include "link/frame.h"

#include "platform/log/diag_log.h"

#include <algorithm>

namespace kx {

uint8_t packet_checksum(uint8_t len, uint8_t type, const uint8_t *payload)
{
    uint32_t sum = static_cast<uint32_t>(len) + type;
    const int payloadBytes = static_cast<int>(len) - 1;
    for (int i = 0; i < payloadBytes; ++i)
        sum += payload[i];
    // Unsigned wrap gives the two's complement. For example, LEN 4, TYPE 1 and payload 10 BB 05
    // sum to 0xD5, which negates to 0xFFFFFF2B, so the checksum is 0x2B.
    const uint32_t negated = 0u - sum;
    KX_LOG("packet_checksum: temp_sum(0x%08x)\n", negated);
    return static_cast<uint8_t>(negated & 0xFF);
}

bool EncodeFrame(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n, Report &out)
{
    if (n > kMaxFrameData) {
        KX_LOG("EncodeFrame: data length %zu exceeds %zu\n", n, kMaxFrameData);
        return false;
    }
    Report report{};
    report[0] = 0;
    report[1] = kHeader1;
    report[2] = kHeader2;
    // With n at most 57, the checksum lands at index 7 + 57 = 64, the last byte of the report.
    report[3] = static_cast<uint8_t>(n + 3);
    report[4] = type;
    report[5] = subcmd;
    report[6] = optype;
    if (n > 0)
        std::copy_n(data, n, report.begin() + 7);
    report[7 + n] = packet_checksum(report[3], report[4], &report[5]);
    out = report;
    return true;
}

const char *PacketTypeName(uint8_t type)
{
    switch (type) {
    case CMD_DSP: return "CMD_DSP";
    case CMD_FLASH: return "CMD_FLASH";
    case CMD_MCU: return "CMD_MCU";
    case CMD_DSP_DWRITE: return "CMD_DSP_DWRITE";
    case CMD_KTV: return "CMD_KTV";
    default: return nullptr;
    }
}

} // namespace kx
