#pragma once
// Edits of the input mixer: the crossings of a source's input rows with the
// outputs (on/off and level), the input rows' phase, and the second source
// mixed into a row. A crossing on a bridged output is mirrored onto the
// other output of the pair, so the two keep playing the same mix.
#include <string>

#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

inline constexpr int32_t kCrossingLevelMax = 100;  // +6 dB
inline constexpr int32_t kCrossMixGainMin = -32;
inline constexpr int32_t kCrossMixGainMax = 16;

// Input row `row` of `source` into `output`.
struct Crossing {
    int source = 0;
    int row = 0;
    int output = 0;
};

// Whether the source can take a second source into its rows.
bool SourceHasCrossMix(int source);

// What the crossing plays (0..100): its level while the routing feeds the
// output, else 0 (-94 dB), however much is stored.
int32_t ShownCrossingLevel(const ParameterSet &set, Crossing c);

// "%ddB" of a level value 0..100 (value - 94).
std::string CrossingLevelText(int32_t value);
// A typed level: its leading integer (blanks and a sign allowed, anything
// after it ignored, none reads as 0) in dB, turned into a value by adding
// 94. Not clamped; saturated so that huge numbers stay huge.
int32_t CrossingValueFromText(const std::string &text);
// A typed cross-mix gain: the leading integer clamped to -32..+16.
int32_t CrossMixGainFromText(const std::string &text);

// The crossing starts or stops feeding its output. On, a stored level of 0
// would stay silent and becomes +6 dB; off, the level becomes 0. The level
// goes out, then the bridged partner follows. The routing mask itself is
// left to the main window's routing options.
EditResult SwitchCrossing(ParameterSet &set, Crossing c, bool on);

struct CrossingLevelResult {
    EditResult edit;
    int32_t value = 0;     // the level stored, 0..100
    bool clamped = false;  // the value asked for was outside 0..100
    bool switched = false; // the crossing went on or off with it
};
// A level for the crossing, from its edit, slider or arrow keys. Stored and
// sent; a level above 0 on a crossing that is off switches it on, 0 on one
// that is on switches it off; then the bridged partner follows.
CrossingLevelResult SetCrossingLevel(ParameterSet &set, Crossing c, int32_t value);

// The other output of the crossing's bridged pair takes its routing bit and
// level, and the level goes out; nothing when the pair is not bridged.
EditResult MirrorCrossing(ParameterSet &set, Crossing c);

// Input row `row` of `source` inverted or not.
EditResult SetInputRowPhase(ParameterSet &set, int source, int row, bool inverted);

// The second source (`partnerSource` 9 = none) mixed into a row, and the
// gain it is mixed at (clamped to -32..+16); each sends both.
EditResult SetCrossMixPartner(ParameterSet &set, int source, int row, int partnerSource, int partnerChannel);
EditResult SetCrossMixGain(ParameterSet &set, int source, int row, int gainDb);

// Partner-list items carry "%02d%02d" of a source and a channel.
std::string CrossMixTag(int source, int channel);
struct CrossMixPartner {
    int source = kNoCrossMixSource;
    int channel = 0;
};
// A tag read as an integer n: source n / 100 (at most 9, no partner),
// channel n mod 100.
CrossMixPartner DecodeCrossMixTag(int tag);

} // namespace kx::edits
