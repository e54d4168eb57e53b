#pragma once
// Frames as the simulated amplifier sends and reads them. Its own checksum
// code: the panel's writes to the diagnostic log, and the device has no
// business logging there.
#include "sim/responder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx::sim {

uint8_t FrameChecksum(uint8_t len, uint8_t type, const uint8_t *payload, size_t payloadLength);

// AA 55 LEN TYPE payload... CHK, with payload = SUBCMD, OPTYPE, DATA.
FrameBytes MakeFrame(uint8_t type, const std::vector<uint8_t> &payload);

struct ParsedFrame {
    uint8_t type = 0;
    std::vector<uint8_t> payload;   // SUBCMD, OPTYPE, DATA
};

// Finds the well-formed frames in one written report (the bytes after the
// report id). Frames with a bad checksum or an impossible length are skipped.
std::vector<ParsedFrame> ExtractFrames(const uint8_t *bytes, size_t length);

} // namespace kx::sim
