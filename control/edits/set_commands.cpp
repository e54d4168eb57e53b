/*
 * Builds, for one output, the command that carries one stored value, addressed to the set's scene
 * and source 0. The builders only read the set, and none checks its indices: output and band are
 * used directly as array indexes.
 */
#include "control/edits/set_commands.h"

namespace kx::edits {
namespace {
constexpr uint8_t kSource = 0;

uint8_t Out(int output) { return uint8_t(output); }
} // namespace

CommandData FilterCommand(const ParameterSet &set, int output, bool highPass)
{
    const Crossover &x = set.channels[size_t(output)].crossover;
    const CrossoverFilter &f = highPass ? x.hp : x.lp;
    // Filter type, corner frequency and slope come from the stored filter, with the frequency
    // narrowed to 16 bits.
    return cmd::DSP_FILTER(set.scene, kSource, Out(output), highPass ? kHighPassFilter : kLowPassFilter,
                           uint8_t(f.type()), uint16_t(f.fs()), uint8_t(f.slope()));
}

CommandData BandCommand(const ParameterSet &set, int output, int band, float gainDb)
{
    const EqBand &b = set.Bands(output)[size_t(band)];
    // The explicit gain lets a caller send a value other than the stored one, while frequency and
    // Q still come from the band.
    return cmd::DSP_EQ_CH(set.scene, kSource, Out(output), uint8_t(band), uint16_t(b.freq), b.eqFactor, gainDb);
}

CommandData BandCommand(const ParameterSet &set, int output, int band)
{
    // A switched-off band keeps its gain for when it is switched on again;
    // the amplifier, which knows no switch, is sent it flat.
    const EqBand &b = set.Bands(output)[size_t(band)];
    return BandCommand(set, output, band, b.enable ? b.eqGain : 0.0f);
}

CommandData EqBypassCommand(const ParameterSet &set, int output)
{
    const uint8_t flag = set.channels[size_t(output)].bypass;
    // The bypass byte goes out as stored, whereas mute and phase are reduced to 0 or 1.
    return cmd::DSP_EQ_BYPASS(set.scene, kSource, Out(output), Out(output), {&flag, 1});
}

CommandData TrimCommand(const ParameterSet &set, const WireFormat &wire, int output)
{
    // The amplifier takes the gain as an attenuation.
    const float attenuation = 0.0f - set.channels[size_t(output)].gain;
    // A gain of +3 dB goes out as 3 dB less attenuation (-3), and the wire format's trimTwoByte
    // flag is passed on to the command builder.
    return cmd::DSP_TRIM_CH(set.scene, kSource, Out(output), Out(output), {&attenuation, 1}, wire.trimTwoByte);
}

CommandData MuteCommand(const ParameterSet &set, int output)
{
    const uint8_t flag = set.channels[size_t(output)].mute ? 1 : 0;
    return cmd::DSP_MUTE_CH(set.scene, kSource, Out(output), Out(output), {&flag, 1});
}

CommandData PhaseCommand(const ParameterSet &set, int output)
{
    const uint8_t flag = set.channels[size_t(output)].phase ? 1 : 0;
    return cmd::DSP_PHASE_CH(set.scene, kSource, Out(output), Out(output), {&flag, 1});
}

CommandData DelayCommand(const ParameterSet &set, int output)
{
    const float ms = set.channels[size_t(output)].delay;
    // The delay goes out as the stored float in milliseconds, without any conversion.
    return cmd::DSP_DELAY_CH(set.scene, kSource, Out(output), Out(output), {&ms, 1});
}

} // namespace kx::edits
