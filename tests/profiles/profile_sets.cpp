/*
 * Builds the parameter sets that the profile tests compare. Varied fills every stored field with
 * seed-dependent values. AsStoredScene and KeepBandsPastInUse turn a saved set into what a reader
 * should leave behind. FirstDifference names the first field where two sets disagree, so a failing
 * test points at it.
 */
#include "tests/profiles/profile_sets.h"

namespace kx::test {

ParameterSet Varied(int k)
{
    ParameterSet s;
    // E.g. seed 1 gives main volume -13, acc 4 and sub volume 8.
    s.mainVolume = -12 - k;
    s.acc = 3 + k;
    s.subVolume = 7 + k;
    s.mainVolumeMute = 1;
    for (int c = 0; c < kOutputCount; ++c) {
        OutputChannel &ch = s.channels[size_t(c)];
        // Gains cycle through seven values from -2.5 down to -5.5 in steps of 0.5.
        ch.gain = -2.5f - 0.5f * float((c + k) % 7);
        ch.mute = (c + k) % 2;
        ch.delay = 1.234f + 0.5f * float(c) + 0.01f * float(k);
        ch.phase = (c + k + 1) % 2;
        ch.bypass = uint8_t(c % 2);
        ch.crossover.bpType = (c + k) % 4;
        ch.crossover.hp.SetFrequency(80 + c + k);
        ch.crossover.hp.SetType(1 + (c + k) % 3);
        ch.crossover.hp.SetSlope((c + k) % 9);
        ch.crossover.lp.SetFrequency(12000 - 10 * c - k);
        ch.crossover.lp.SetType(1 + (c + k + 1) % 3);
        ch.crossover.lp.SetSlope((c + k + 4) % 9);
        // Two outputs with fewer bands in use; the bands past them keep their defaults.
        ch.eqSize = c == k % kOutputCount ? 10 : c == (k + 3) % kOutputCount ? 0 : kMaxBands;
        std::span<EqBand> bands = s.BandsInUse(c);
        for (size_t i = 0; i < bands.size(); ++i) {
            bands[i].freq = 25 + 37 * int(i) + c + k;
            bands[i].eqFactor = 0.7f + 0.25f * float(i % 30);
            bands[i].eqGain = -2.5f + 0.1f * float(int(i) - c) + 0.01f * float(k);
            // One band in every five along the cycle is disabled.
            bands[i].enable = uint8_t((int(i) + c + k) % 5 != 0);
        }
    }
    for (int src = 0; src < kSourceCount; ++src) {
        for (int o = 0; o < kOutputCount; ++o) {
            s.inputs[size_t(src)][size_t(o)] = (src * 8 + o + k) % 16;
            s.csmViceSource[size_t(src)][size_t(o)] = (src + o + k) % 10;
            s.csmViceCh[size_t(src)][size_t(o)] = (o + k) % 4;
            s.csmViceGain[size_t(src)][size_t(o)] = -32 + (src * 8 + o + k) % 49;
        }
        for (int r = 0; r < kUsedInputRows; ++r) {
            for (int o = 0; o < kOutputCount; ++o)
                s.inputMixVolume[size_t(src)][size_t(r)][size_t(o)] = (src + 3 * r + o + k) % 101;
            s.inMixPhase[size_t(src)][size_t(r)] = (src + r + k) % 2;
        }
    }
    for (int c = 0; c < kOutputCount; ++c) {
        s.outputs[size_t(c)] = (3 * c + k) % 25;
        // Outputs pair 0 with 1, 2 with 3 and so on by flipping the low bit. Every third one, by
        // (c + k) % 3, has no partner.
        s.linkOutputs[size_t(c)] = (c + k) % 3 == 0 ? kNoLinkPartner : c ^ 1;
        s.showOutChEqualizer[size_t(c)] = (c + k) % 2;
    }
    s.currOutChannel = (k + 5) % kOutputCount;
    s.linkMode = 1;
    s.lockMode = 1;
    return s;
}

ParameterSet AsStoredScene(ParameterSet scene, const ParameterSet &live)
{
    // Once-per-file values and input phases fall back to defaults. The cross-mix tables are
    // replaced by the live set's.
    const ParameterSet defaults;
    scene.mainVolume = defaults.mainVolume;
    scene.acc = defaults.acc;
    scene.subVolume = defaults.subVolume;
    scene.mainVolumeMute = defaults.mainVolumeMute;
    scene.inMixPhase = defaults.inMixPhase;
    scene.csmViceSource = live.csmViceSource;
    scene.csmViceCh = live.csmViceCh;
    scene.csmViceGain = live.csmViceGain;
    return scene;
}

void KeepBandsPastInUse(ParameterSet &expected, const ParameterSet &prior)
{
    // E.g. an output with eqSize 10 takes bands 10 to kMaxBands - 1 from `prior`.
    for (int c = 0; c < kOutputCount; ++c)
        for (size_t i = expected.BandsInUse(c).size(); i < size_t(kMaxBands); ++i)
            expected.bands[size_t(c)][i] = prior.bands[size_t(c)][i];
}

std::string FirstDifference(const ParameterSet &e, const ParameterSet &a)
{
// Returns the field's name as text at the first field that differs.
#define KX_FIELD(f)             \
    if (!(e.f == a.f))          \
        return #f;
    KX_FIELD(mainVolume)
    KX_FIELD(acc)
    KX_FIELD(subVolume)
    KX_FIELD(mainVolumeMute)
    for (int c = 0; c < kOutputCount; ++c) {
        // Channels and bands are checked output by output, so the message names the output.
        if (!(e.channels[size_t(c)] == a.channels[size_t(c)]))
            return "channels[" + std::to_string(c) + "]";
        if (!(e.bands[size_t(c)] == a.bands[size_t(c)]))
            return "bands[" + std::to_string(c) + "]";
    }
    KX_FIELD(inputs)
    KX_FIELD(inputMixVolume)
    KX_FIELD(inMixPhase)
    KX_FIELD(csmViceSource)
    KX_FIELD(csmViceCh)
    KX_FIELD(csmViceGain)
    KX_FIELD(outputs)
    KX_FIELD(linkOutputs)
    KX_FIELD(showOutChEqualizer)
    KX_FIELD(currOutChannel)
    KX_FIELD(linkMode)
    KX_FIELD(lockMode)
#undef KX_FIELD
    // The response curves are worked out again from what was loaded.
    ParameterSet sameCurves = e;
    // With the curves made equal, full equality still catches any field the checks above do not
    // name.
    sameCurves.curveX = a.curveX;
    sameCurves.curveY = a.curveY;
    return sameCurves == a ? "" : "a field no profile stores";
}

} // namespace kx::test
