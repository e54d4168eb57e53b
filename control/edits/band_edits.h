#pragma once
// Edits of the current output's equaliser: one band from its row, its
// slider or the curve, a band switched on or off, the whole-equaliser
// bypass and reset. Each reaches the synchronise group and the partner as
// the editing rules say, and keeps the EQ bypass flags in step.
#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

enum class BandEditFrom {
    Row,     // the band's frequency, Q and gain edits
    Slider,  // the band's slider: every move is sent
    Curve,   // a point dragged on the curve
};

// The value a row or slider edit stores: a frequency outside 20..20000 Hz
// keeps the band's stored one, Q is clamped to 0.5..9.0, the gain is taken
// to the slider's 0.1 dB grid within the edited range.
EqBand LimitEditedBand(const ParameterSet &set, int output, int band, int freq, float q, float gainDb);

// A band of the current output takes `value` (enable 1). A band outside the
// output's bands in use, or a row/curve edit that changes nothing, is no edit.
EditResult EditBand(ParameterSet &set, int band, const EqBand &value, BandEditFrom from);

// The band's on/off option was clicked: a band that plays is switched off
// (its gain kept), a switched-off one plays its stored gain again.
EditResult ToggleBand(ParameterSet &set, int band);

// What the bypass button asks before it acts on the current output.
enum class BypassQuestion {
    None,     // nothing to ask: the flag is sent as it is
    Restore,  // the equaliser shows flat but holds gains: play them again?
    Bypass,   // the equaliser plays: bypass it, keeping the gains?
};
BypassQuestion AskBypass(const ParameterSet &set);
// After the user agreed to `question` (None needs no answer).
EditResult SetOutputBypass(ParameterSet &set, BypassQuestion question);

// Factory bands for the current output, its group members in its half and
// its partner; the amplifier resets the current output and the partner.
EditResult ResetOutputEq(ParameterSet &set);

// The gain the band rows and the curve show: 0 while the output's EQ is
// bypassed or the band is switched off.
float ShownBandGain(const ParameterSet &set, int output, int band);
// Some band of the output plays a gain (its option shows on).
bool AnyBandShown(const ParameterSet &set, int output);

// True when |db| is more than 0.001 dB away from 0.
inline bool NonZeroGain(float db) { return db > 0.001f || db < -0.001f; }

} // namespace kx::edits
