#pragma once
// Crossover filters of one output. The setters are the only way in, so every
// stored filter keeps its invariants (frequency in range, known type, bypass
// exactly when the slope is 0) whether the value came from a control, a
// profile file or the amplifier.
#include <cstdint>

namespace kx {

enum CrossoverType : int32_t {
    CROSSOVER_BUTTERWORTH = 1,
    CROSSOVER_LINKWITZ_RILEY = 2,
    CROSSOVER_BESSEL = 3,
};

enum BandPassType : int32_t {
    BP_NONE = 0,
    BP_HIGH_PASS = 1,
    BP_LOW_PASS = 2,
    BP_BOTH = 3,
};

class CrossoverFilter {
public:
    // Off: slope 0, so bypassed.
    explicit CrossoverFilter(int32_t fs = 20, int32_t type = CROSSOVER_BUTTERWORTH, int32_t slope = 0);

    int32_t fs() const { return fs_; }
    int32_t type() const { return type_; }
    int32_t slope() const { return slope_; }   // order 0..8, 6 dB per octave each
    int32_t bypass() const { return bypass_; } // 1 exactly when slope is 0

    // Out of 20..20000 Hz becomes 20 Hz, whichever side it left on.
    void SetFrequency(int32_t hz);
    // Anything but 1..3 becomes Butterworth.
    void SetType(int32_t type);
    // Negative becomes 0; bypass follows.
    void SetSlope(int32_t slope);

    bool operator==(const CrossoverFilter &) const = default;

private:
    int32_t fs_ = 20;
    int32_t type_ = CROSSOVER_BUTTERWORTH;
    int32_t slope_ = 0;
    int32_t bypass_ = 1;
};

struct Crossover {
    // Set from the slopes only when built from defaults; later edits leave it.
    int32_t bpType = BP_NONE;
    CrossoverFilter hp{20, CROSSOVER_BUTTERWORTH, 0};
    CrossoverFilter lp{20000, CROSSOVER_BUTTERWORTH, 0};

    bool operator==(const Crossover &) const = default;
};

int32_t BandPassTypeOf(int32_t hpSlope, int32_t lpSlope);

// A crossover built from defaults: both filters of one type, bpType from the slopes.
Crossover MakeCrossover(int32_t hpFs, int32_t hpSlope, int32_t lpFs, int32_t lpSlope, int32_t type);

} // namespace kx
