#pragma once
// Value <-> text rules of the output channel controls: gain and main-volume
// display, delay units and typed numbers. Pure functions, no widgets.
#include <string>

namespace kx {

enum class DelayUnit { Ms = 0, Cm = 1, In = 2 };

inline constexpr int kGainSliderMin = -600;   // tenths of a dB
inline constexpr int kGainSliderMax = 0;
inline constexpr int kGainSliderStep = 5;
inline constexpr float kMaxDelayMs = 15.0f;
inline constexpr int kMaxDelayCm = 519;       // the distance sound travels in 15 ms
inline constexpr int kMaxDelayIn = 204;
inline constexpr int kDelaySliderStepUs = 21;
inline constexpr float kSpeakerDelayStepMs = 0.021f;

// Combo index -> unit; anything unknown counts as milliseconds.
DelayUnit DelayUnitFromIndex(int index);

// Leading number of a typed text as C's strtod/atoi read it; 0 when none.
// The int is saturated at the int range.
double TypedNumber(const std::string &text);
int TypedInt(const std::string &text);

// Gain of an output, tenths of a dB, as its edit shows it: truncated toward
// zero to 0.5 dB, "%.1fdB"; "" when it equals offAt (the caller shows the
// "off" token then).
std::string GainText(int tenths, int offAt = kGainSliderMin);
// Main volume: "%gdB" of the whole dB; "" at -60.
std::string MainVolumeText(int db);

// Whole distance the delay shows as (cm, in: rounded); not used for ms.
// Saturated at the int range; NaN gives 0.
int DelayDistance(float ms, DelayUnit unit);
// A delay made showable in the unit: ms clamped to 0..15, distances to
// their whole number and back.
float QuantiseDelay(float ms, DelayUnit unit);
// A typed number in the unit -> ms: distances truncated to whole numbers and
// clamped (cm 0..519, in 0..204), ms clamped to 0..15.
float DelayFromTyped(double typed, DelayUnit unit);
// "%.3f ms" / "%d cm" / "%d in"; bare ("%.3f", "%d") for the speaker picture.
std::string DelayText(float ms, DelayUnit unit, bool withUnit);

} // namespace kx
