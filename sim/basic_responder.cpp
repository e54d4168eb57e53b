/*
 * Answers the panel's command frames the way a small amplifier would: each payload is read as a
 * subcommand, an operation and data, and Respond returns the frames to send back, often none. The
 * settings live in atomics, so the setters and getters can be called from another thread while
 * frames are being answered.
 */
#include "sim/basic_responder.h"

#include "link/frame.h"
#include "sim/reply_frame.h"

namespace kx::sim {
namespace {

constexpr uint8_t kMcuHandshake = 8;
constexpr uint8_t kMcuPcConnect = 31;
constexpr uint8_t kDspVolume = 2;
constexpr uint8_t kDspMute = 4;
constexpr uint8_t kHandshakeAccepted = 0x00;

FrameBytes Ack(uint8_t type, uint8_t subcmd, const uint8_t *data, size_t dataLength)
{
    // The first data byte is echoed: scene acknowledgements name their scene with it.
    std::vector<uint8_t> payload{subcmd, OP_ACK, ACK_READY};
    if (dataLength > 0)
        payload.push_back(data[0]);
    return MakeFrame(type, payload);
}

} // namespace

BasicResponder::BasicResponder(BasicResponderConfig config)
    : model_(config.model), mainVersion_(config.mainVersion), slaveVersion_(config.slaveVersion),
      refuse_(config.refuseHandshake), volume_(config.volume), mute_(config.mute)
{
}

std::vector<FrameBytes> BasicResponder::Respond(uint8_t type, const uint8_t *payload, size_t payloadLength)
{
    // A payload without both the subcommand byte and the operation byte gets no answer.
    if (payloadLength < 2)
        return {};
    const uint8_t subcmd = payload[0];
    const uint8_t op = payload[1];
    const uint8_t *data = payload + 2;
    const size_t dataLength = payloadLength - 2;

    if (type == CMD_MCU && subcmd == kMcuHandshake) {
        if (refuse_.load())
            return {MakeFrame(CMD_MCU, {kMcuHandshake, OP_UPDATE, HANDSHAKE_REFUSED})};
        return {MakeFrame(CMD_MCU, {kMcuHandshake, OP_UPDATE, kHandshakeAccepted, model_.load(), mainVersion_,
                                    slaveVersion_})};
    }
    if (type == CMD_MCU && subcmd == kMcuPcConnect && op == OP_SET) {
        // The panel writes PC_Connect without reading: an answer would be
        // taken as the reply to its next command.
        connected_.store(dataLength > 0 && data[0] == 1);
        return {};
    }
    // A volume or mute write stores its first data byte and then falls through to the
    // acknowledgement at the end. The signed volume travels as its two's-complement byte, so -5 is
    // sent as 0xFB.
    if (type == CMD_DSP && subcmd == kDspVolume) {
        if (op == OP_GET)
            return {MakeFrame(CMD_DSP, {kDspVolume, OP_UPDATE, static_cast<uint8_t>(volume_.load())})};
        if (op == OP_SET && dataLength > 0)
            volume_.store(static_cast<int8_t>(data[0]));
    }
    if (type == CMD_DSP && subcmd == kDspMute) {
        if (op == OP_GET)
            return {MakeFrame(CMD_DSP, {kDspMute, OP_UPDATE, mute_.load()})};
        if (op == OP_SET && dataLength > 0)
            mute_.store(data[0]);
    }
    if (op == OP_SET)
        return {Ack(type, subcmd, data, dataLength)};
    return {};
}

} // namespace kx::sim
