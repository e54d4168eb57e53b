#pragma once
// Records that travel with the reply messages. The message owns its record,
// and the window that finally receives it takes it over.
//
// Per-channel arrays hold 16 channels and the bridge list 20 bytes; a reply
// that names more is stored only up to those bounds, and a range field is
// narrowed to the channels whose bytes were actually stored.
#include <array>
#include <cstdint>

#include "platform/core/message_bus.h"

namespace kx {

inline constexpr int kReplyChannels = 16;
inline constexpr int kReplyBridgeBytes = 20;
inline constexpr int kReplyLinkPairs = kReplyChannels / 2;
inline constexpr int kSceneNameBytes = 16;

struct FilterReply : MessageRecord {
    int32_t scene = 0, channel = 0;
    int32_t hpType = 0, hpFreq = 0, hpSlope = 0;
    int32_t lpType = 0, lpFreq = 0, lpSlope = 0;
};

struct EqBandReply : MessageRecord {
    int32_t scene = 0, channel = 0, band = 0, freq = 0;
    float q = 0, gain = 0;  // gain in dB
};

struct ChannelFloatReply : MessageRecord {
    int32_t scene = 0, channel = 0;
    float value = 0;
};

struct ChannelValueReply : MessageRecord {
    int32_t scene = 0, channel = 0, value = 0;
};

struct MixReply : MessageRecord {
    int32_t scene = 0, source = 0, channel = 0, inputMask = 0;
};

struct LinkReply : MessageRecord {
    int32_t scene = 0, link = 0;
    std::array<uint8_t, kReplyLinkPairs> pairs{};  // outputChannelCount / 2 used
};

struct LockReply : MessageRecord {
    int32_t scene = 0, lock = 0;
};

struct InputChannelsReply : MessageRecord {
    int32_t scene = 0, source = 0, fromChannel = 0, toChannel = 0;
    std::array<uint8_t, kReplyChannels> values{};  // indexed by channel number
};

struct InputMixTrimReply : MessageRecord {
    int32_t scene = 0, source = 0, inChannel = 0, fromOut = 0, toOut = 0;
    std::array<int8_t, kReplyChannels> trims{};  // index 0 = fromOut
};

struct QFactorModeReply : MessageRecord {
    uint8_t scene = 0, source = 0, fromChannel = 0, toChannel = 0;
    std::array<uint8_t, kReplyChannels> modes{};  // indexed by channel number
};

struct CrossMixReply : MessageRecord {
    uint8_t scene = 0, source = 0, channel = 0, viceSource = 0, viceChannel = 0, viceGain = 0;
};

struct OutputBridgeReply : MessageRecord {
    uint8_t scene = 0, source = 0, count = 0;  // count: bridge bytes stored
    std::array<uint8_t, kReplyBridgeBytes> bridges{};
};

struct MemDataReply : MessageRecord {
    uint32_t address = 0, word = 0;
};

struct HandshakeReply : MessageRecord {
    int32_t model = 0, mainVersion = 0, slaveVersion = 0;
};

struct SceneNameReply : MessageRecord {
    int32_t index = 0;
    std::array<uint8_t, kSceneNameBytes> name{};
};

// Plain values posted as records: the speaker configuration (int32), the
// valid-scene mask (int32), the two remote-output states.
using IntReply = ValueRecord<int32_t>;
using RemOutReply = ValueRecord<std::array<uint8_t, 2>>;

} // namespace kx
