#pragma once
#include <cstdint>

namespace kx {

// One equaliser band. A disabled band counts as gain 0 everywhere, but keeps
// its stored gain so enabling it again restores the sound.
struct EqBand {
    float eqGain = 0.0f;    // dB
    float eqFactor = 5.8f;  // Q, 0.5..9.0
    int32_t freq = 12500;   // Hz, 20..20000
    uint8_t enable = 1;

    bool operator==(const EqBand &) const = default;
};

inline constexpr float kFactoryBandQ = 5.8f;

} // namespace kx
