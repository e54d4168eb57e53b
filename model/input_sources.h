#pragma once
// The amplifier's input sources. The code is what the model stores; the
// amplifier receives 0x51 + code.
#include <cstdint>
#include <span>
#include <string_view>

namespace kx {

inline constexpr uint8_t kSourceWireBase = 0x51;

struct InputSource {
    int32_t code;
    std::string_view control;  // option in the source list
    int32_t channels;          // input channel rows the source offers
    bool offered;              // shown in the source list
};

std::span<const InputSource> InputSources();

// nullptr for a code outside 0..8.
const InputSource *FindInputSource(int32_t code);

// 0 for sources without inputs and for unknown codes.
int32_t InputChannelsOfSource(int32_t code);

} // namespace kx
