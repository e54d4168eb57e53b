#pragma once
#include <cstdint>

#include "model/crossover.h"
#include "model/limits.h"

namespace kx {

// One output. Its bands are not held here: they live in the owning
// ParameterSet's band storage, row = output number, reached through
// ParameterSet::Bands(output). That keeps a channel a plain value, so copying
// a set can never leave a channel reading another set's bands.
struct OutputChannel {
    int32_t eqSize = kMaxBands;  // bands in use, <= 31
    float gain = 0.0f;           // dB, -60..0 in 0.5 dB steps
    int32_t mute = 0;
    float delay = 0.0f;          // ms, 0..15
    int32_t phase = 0;           // 1 = inverted
    uint8_t bypass = 1;          // equaliser block bypassed in the amplifier
    Crossover crossover;

    bool operator==(const OutputChannel &) const = default;
};

} // namespace kx
