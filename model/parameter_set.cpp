/*
 * Puts a whole parameter set into its factory state and gives bounded access to each output's row
 * of bands. Reset sets the global settings, then routing and mix levels per source, then each
 * output's channel, crossover and bands. It runs in an order where later steps read what earlier
 * ones set. The band accessors return an empty span for an output outside 0..7.
 */
#include "model/parameter_set.h"

#include <algorithm>

#include "model/band_frequencies.h"
#include "model/speaker_roles.h"

namespace kx {
namespace {

// Routing masks per output: the "low" and "hi" sources offer four rows, the others two.
constexpr PerOutput kRoutingFourRows = {1, 2, 4, 8, 3, 3, 1, 2};
constexpr PerOutput kRoutingTwoRows = {1, 2, 1, 2, 3, 3, 1, 2};
constexpr int kSourceLow = 4;
constexpr int kSourceHi = 5;

constexpr int32_t kCrossingLevelFront = 100;  // outputs 0..3: +6 dB
constexpr int32_t kCrossingLevelRear = 75;    // outputs 4..7: -19 dB

} // namespace

ParameterSet::ParameterSet() { Reset(); }

void ParameterSet::Reset()
{
    model = mainVersion = slaveVersion = kUnknownIdentity;
    source = 0;
    mainVolume = -5;
    acc = 0;
    subVolume = 0;
    mainVolumeMute = 0;
    ampOn = 1;
    remote1On = 1;
    remote2On = 1;
    impedance = 1;
    outputCount = kOutputCount;
    bridge.fill(0);

    for (int s = 0; s < kSourceCount; ++s) {
        inputs[s] = (s == kSourceLow || s == kSourceHi) ? kRoutingFourRows : kRoutingTwoRows;
        for (int r = 0; r < kInputRows; ++r) {
            for (int c = 0; c < kOutputCount; ++c) {
                inputMixVolume[s][r][c] = c < 4 ? kCrossingLevelFront : kCrossingLevelRear;
                crossPhase[s][r][c] = 0;
            }
            inMixPhase[s][r] = 0;
        }
        csmViceSource[s].fill(kNoCrossMixSource);
        csmViceCh[s].fill(0);
        csmViceGain[s].fill(0);
    }

    // The channel loop below derives each crossover from outputs[c], so this assignment has to
    // come first.
    outputs = kDefaultRoles;
    linkOutputs.fill(kNoLinkPartner);
    showOutChEqualizer.fill(0);
    currOutChannel = 0;
    linkMode = 0;
    lockMode = 0;
    syncFlags.fill(0);
    eqSizeTemplate.fill(kMaxBands);

    for (int c = 0; c < kOutputCount; ++c) {
        OutputChannel &ch = channels[c];
        // Starting from OutputChannel's defaults drops any gain, mute, delay or phase left over
        // from before.
        ch = OutputChannel{};
        // eqSize is set before the band reset, because ResetBands picks the frequency table from
        // BandCount. The reset's result can be ignored because c is always a valid output.
        ch.eqSize = eqSizeTemplate[c];
        ch.crossover = DefaultCrossover(outputs[c]);
        (void)ResetBands(c);
    }

    for (int c = 0; c < kOutputCount; ++c) {
        curveX[c].fill(0.0);
        curveY[c].fill(0.0);
    }
}

std::span<EqBand> ParameterSet::Bands(int output)
{
    if (!IsValidOutput(output))
        return {};
    return bands[static_cast<size_t>(output)];
}

std::span<const EqBand> ParameterSet::Bands(int output) const
{
    if (!IsValidOutput(output))
        return {};
    return bands[static_cast<size_t>(output)];
}

int32_t ParameterSet::BandCount(int output) const
{
    return IsValidOutput(output) ? channels[static_cast<size_t>(output)].eqSize : 0;
}

std::span<EqBand> ParameterSet::BandsInUse(int output)
{
    // BandCount is clamped to 0..kMaxBands, so a stored eqSize of 40 or -1 gives 31 or 0 bands. An
    // invalid output gives count 0 on an empty span.
    return Bands(output).first(static_cast<size_t>(std::clamp(BandCount(output), 0, kMaxBands)));
}

std::span<const EqBand> ParameterSet::BandsInUse(int output) const
{
    return Bands(output).first(static_cast<size_t>(std::clamp(BandCount(output), 0, kMaxBands)));
}

bool ParameterSet::ResetBands(int output)
{
    if (!IsValidOutput(output))
        return false;
    const int32_t count = BandCount(output);
    std::span<EqBand> row = Bands(output);
    // All kMaxBands entries are reset, not only those in use. With 11 bands in use, entries 11..30
    // keep 12500 Hz.
    for (int i = 0; i < kMaxBands; ++i)
        row[static_cast<size_t>(i)] = FactoryBand(count, i);
    return true;
}

} // namespace kx
