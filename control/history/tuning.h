#pragma once
// The tuning of a set: what undo and the A/B slots carry. That is every
// value of the outputs (levels, flags, delays, crossovers, bands, bypass,
// roles), link and lock, bridges, the source in use and the input side
// (routing, crossing levels, input phases, cross-source mix).
//
// Left out on purpose: the main volume and mute, ACC and the amplifier's
// switches (the listener's level and the car's wiring, not a tuning; the
// volume also follows the amplifier's own knob), the amplifier's identity,
// and what only the window shows (current output, drawn curves, the
// synchronise group).
//
// The tuning is cut into pieces, each compared and copied whole. A step of
// the history restores exactly the pieces it changed, so a value the
// amplifier reported after the step is kept.
#include "model/parameter_set.h"

namespace kx::history {

// Calls visit(get) once per piece; get(values) yields a reference to that
// piece of any ParameterValues, const or not.
template <typename Visit>
void ForEachTuningPiece(Visit &&visit)
{
    visit([](auto &v) -> auto & { return v.source; });
    visit([](auto &v) -> auto & { return v.bridge; });
    visit([](auto &v) -> auto & { return v.linkMode; });
    visit([](auto &v) -> auto & { return v.lockMode; });
    for (size_t c = 0; c < size_t(kOutputCount); ++c) {
        visit([c](auto &v) -> auto & { return v.outputs[c]; });
        visit([c](auto &v) -> auto & { return v.linkOutputs[c]; });
        visit([c](auto &v) -> auto & { return v.channels[c].eqSize; });
        visit([c](auto &v) -> auto & { return v.channels[c].gain; });
        visit([c](auto &v) -> auto & { return v.channels[c].mute; });
        visit([c](auto &v) -> auto & { return v.channels[c].delay; });
        visit([c](auto &v) -> auto & { return v.channels[c].phase; });
        visit([c](auto &v) -> auto & { return v.channels[c].bypass; });
        visit([c](auto &v) -> auto & { return v.channels[c].crossover; });
        for (size_t b = 0; b < size_t(kMaxBands); ++b)
            visit([c, b](auto &v) -> auto & { return v.bands[c][b]; });
    }
    for (size_t s = 0; s < size_t(kSourceCount); ++s) {
        for (size_t c = 0; c < size_t(kOutputCount); ++c) {
            visit([s, c](auto &v) -> auto & { return v.inputs[s][c]; });
            visit([s, c](auto &v) -> auto & { return v.csmViceSource[s][c]; });
            visit([s, c](auto &v) -> auto & { return v.csmViceCh[s][c]; });
            visit([s, c](auto &v) -> auto & { return v.csmViceGain[s][c]; });
        }
        for (size_t r = 0; r < size_t(kInputRows); ++r) {
            visit([s, r](auto &v) -> auto & { return v.inMixPhase[s][r]; });
            for (size_t c = 0; c < size_t(kOutputCount); ++c) {
                visit([s, r, c](auto &v) -> auto & { return v.inputMixVolume[s][r][c]; });
                visit([s, r, c](auto &v) -> auto & { return v.crossPhase[s][r][c]; });
            }
        }
    }
}

// Some piece of the tuning differs.
bool TuningDiffers(const ParameterValues &a, const ParameterValues &b);

// `target` takes the whole tuning of `from`; everything else stays.
void CopyTuning(ParameterValues &target, const ParameterValues &from);

// The pieces a step changed (those that differ between `stepFrom` and
// `stepTo`) take their `stepTo` values in `target`; the others stay.
// Undo is ReplayStep(now, after, before), redo ReplayStep(now, before, after).
void ReplayStep(ParameterValues &target, const ParameterValues &stepFrom, const ParameterValues &stepTo);

} // namespace kx::history
