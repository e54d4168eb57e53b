#pragma once
// A small amplifier: the handshake, PC_Connect, main volume and global mute,
// and an acknowledgement for every other write. Queries it does not know go
// unanswered, as a device with older firmware would leave them.
#include "sim/responder.h"

#include <atomic>
#include <cstdint>

namespace kx::sim {

struct BasicResponderConfig {
    uint8_t model = 92;
    uint8_t mainVersion = 1;
    uint8_t slaveVersion = 41;
    bool refuseHandshake = false;   // answer 0xF0: the MCU is in its update mode
    int8_t volume = 0;              // main volume, dB
    uint8_t mute = 0;
};

class BasicResponder : public Responder {
public:
    explicit BasicResponder(BasicResponderConfig config = {});

    std::vector<FrameBytes> Respond(uint8_t type, const uint8_t *payload, size_t payloadLength) override;

    void SetRefuseHandshake(bool refuse) { refuse_.store(refuse); }
    void SetModel(uint8_t model) { model_.store(model); }
    int8_t Volume() const { return volume_.load(); }
    uint8_t Mute() const { return mute_.load(); }
    // Last PC_Connect value: true after "connect", false after "goodbye".
    bool PanelConnected() const { return connected_.load(); }

private:
    std::atomic<uint8_t> model_;
    const uint8_t mainVersion_;
    const uint8_t slaveVersion_;
    std::atomic<bool> refuse_;
    std::atomic<int8_t> volume_;
    std::atomic<uint8_t> mute_;
    std::atomic<bool> connected_{false};
};

} // namespace kx::sim
