#pragma once
// What the amplifier reports goes through the same limits as an edit, so a
// stray value (a band at 0 Hz, a Q of 0, a NaN) never reaches the model,
// where it would turn a whole response curve into NaN.
#include <optional>

#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

// nullopt when a number is not finite; otherwise frequency, Q and gain held
// to their ranges, enable 1.
std::optional<EqBand> ReportedBand(int freq, float q, float gainDb);

// Limited to the output gain range; nullopt when not finite.
std::optional<float> ReportedGain(float db);
std::optional<float> ReportedDelay(float ms);
int ReportedMainVolume(int db);

// A trim the amplifier reported for a live output: stored on the gain
// sliders' 0.1 dB grid within range, and sent back so the amplifier holds
// exactly what the panel shows.
EditResult ApplyReportedLiveGain(ParameterSet &set, const WireFormat &wire, int output, float db);

} // namespace kx::edits
