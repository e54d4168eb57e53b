#pragma once
// The amplifier's side of one exchange, as the simulated device sees it.
//
// The simulated HID device feeds the reports the panel writes through a
// frame parser; every complete frame goes to a Responder, whose answers
// (complete frames: AA 55 LEN TYPE SUBCMD OPTYPE DATA... CHK) are queued
// as input reports for the panel to read.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx::sim {

using FrameBytes = std::vector<uint8_t>;

class Responder {
public:
    virtual ~Responder() = default;
    // `payload` holds SUBCMD, OPTYPE and DATA (payloadLength = LEN - 1 bytes).
    virtual std::vector<FrameBytes> Respond(uint8_t type, const uint8_t *payload, size_t payloadLength) = 0;
};

} // namespace kx::sim
