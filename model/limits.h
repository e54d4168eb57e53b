#pragma once
// Fixed dimensions of the one amplifier model this build serves.

namespace kx {

inline constexpr int kOutputCount = 8;        // outputs 0..7, shown as "CH1".."CH8"
inline constexpr int kMaxBands = 31;          // equaliser bands stored per output
inline constexpr int kSourceCount = 9;        // input source codes 0..8
inline constexpr int kInputRows = 6;          // input channel rows reserved per source
inline constexpr int kUsedInputRows = 4;      // rows actually used (and stored in profiles)
inline constexpr int kBridgePairs = 4;        // output bridge flags, pair p = outputs 2p, 2p+1
inline constexpr int kBandCountTemplates = 16;
inline constexpr int kSceneCount = 10;        // stored scenes 1..10; the live set is scene 0

inline constexpr int kMinFrequency = 20;      // Hz, bands and crossover corners
inline constexpr int kMaxFrequency = 20000;
inline constexpr float kMinBandQ = 0.5f;
inline constexpr float kMaxBandQ = 9.0f;
inline constexpr float kMinOutputGain = -60.0f; // dB, 0.5 dB steps
inline constexpr float kMaxOutputGain = 0.0f;
inline constexpr float kMaxOutputDelay = 15.0f; // ms
inline constexpr int kMinMainVolume = -60;    // shown as off
inline constexpr int kMaxMainVolume = 6;
// Band gains in dB, 0.1 dB steps. A band may hold down to the curve's floor
// (it can be dragged there); its slider and typed edits reach -12 dB.
inline constexpr float kMinBandGain = -18.0f;
inline constexpr float kMinEditedBandGain = -12.0f;
inline constexpr float kMaxBandGain = 12.0f;
inline constexpr int kMinCrossMixGain = -32;  // dB; the amplifier sends gain + 32
inline constexpr int kMaxCrossMixGain = 16;
inline constexpr int kCrossMixGainOffset = 32;
inline constexpr int kMinAcc = 0;             // ignition delay; the minimum shows as off
inline constexpr int kMaxAcc = 60;

// Outputs 0..5 form one half and 6..7 the other; synchronised edits and link
// partners never cross halves.
inline constexpr int kFirstOutputOfSecondHalf = 6;

inline constexpr bool IsValidOutput(int output) { return output >= 0 && output < kOutputCount; }

constexpr bool SameHalf(int a, int b)
{
    return (a < kFirstOutputOfSecondHalf) == (b < kFirstOutputOfSecondHalf);
}

// Points of every response curve (frequency grid and levels).
inline constexpr int kCurvePoints = 512;

} // namespace kx
