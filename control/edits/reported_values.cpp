/*
 * Turns reported values into ones the model can hold: non-finite floats give nullopt, and finite
 * ones are clamped to the ranges that edits use. ApplyReportedLiveGain is the only function here
 * that stores and sends anything: it rounds the gain and echoes the rounded trim back.
 */
#include "control/edits/reported_values.h"

#include <algorithm>
#include <cmath>

#include "control/edits/set_commands.h"

namespace kx::edits {

std::optional<EqBand> ReportedBand(int freq, float q, float gainDb)
{
    // Frequency is an int and can only be out of range, so only Q and gain are tested for
    // finiteness.
    if (!std::isfinite(q) || !std::isfinite(gainDb))
        return std::nullopt;
    return EqBand{std::clamp(gainDb, kMinBandGain, kMaxBandGain), std::clamp(q, kMinBandQ, kMaxBandQ),
                  std::clamp(freq, kMinFrequency, kMaxFrequency), 1};
}

std::optional<float> ReportedGain(float db)
{
    if (!std::isfinite(db))
        return std::nullopt;
    return std::clamp(db, kMinOutputGain, kMaxOutputGain);
}

std::optional<float> ReportedDelay(float ms)
{
    if (!std::isfinite(ms))
        return std::nullopt;
    return std::clamp(ms, 0.0f, kMaxOutputDelay);
}

int ReportedMainVolume(int db) { return std::clamp(db, kMinMainVolume, kMaxMainVolume); }

EditResult ApplyReportedLiveGain(ParameterSet &set, const WireFormat &wire, int output, float db)
{
    EditResult r;
    const std::optional<float> gain = ReportedGain(db);
    if (!IsValidOutput(output) || !gain)
        return r;
    // Rounds to 0.1 dB; for example, -3.46 becomes -34.6, lround gives -35, and the stored gain is
    // -3.5.
    set.channels[size_t(output)].gain = float(std::lround(double(*gain) * 10.0)) / 10.0f;
    r.Mark(output, View::Gain);
    // The trim is built from the rounded stored gain, not the reported one.
    r.Send(TrimCommand(set, wire, output));
    return r;
}

} // namespace kx::edits
