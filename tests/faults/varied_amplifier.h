/*
 * Builds an amplifier state from the simulator's defaults. It overwrites several device fields and
 * every output, band and source of scene 0 with values worked out from their indices, so
 * neighbouring fields and outputs rarely share a value. A field the panel failed to read therefore
 * differs from the panel's own value and shows up in a comparison. Other scenes keep their
 * defaults.
 */
#pragma once
#include "sim/amplifier_state.h"

namespace kx::test {

// An amplifier whose settings differ from what a fresh panel holds almost
// everywhere, so a value the panel failed to read shows as a difference.
inline sim::AmplifierState VariedAmplifier()
{
    sim::AmplifierState st = sim::AmplifierState::Defaults();
    st.device.sourceCode = 0x53;
    st.device.volume = -12;
    st.device.ampMute = 1;
    st.device.remOut2 = 0;
    st.device.spkOhm = 0;
    st.device.acc = 4;
    sim::SceneSettings &live = st.scenes[0];
    for (size_t c = 0; c < sim::kOutputs; ++c) {
        sim::SimOutput &o = live.outputs[c];
        // For example, output 0 gets trim 50 and delay 250 µs, and output 3 gets trim 500 and
        // delay 3250 µs.
        o.trim100 = uint16_t(50 + 150 * c);
        o.delayUs = uint32_t(1000 * c + 250);
        o.mute = c % 3 == 0;
        o.phase = c % 2;
        o.eqBypass = c % 2;
        o.hp = {uint8_t(1 + c % 3), uint16_t(30 + 10 * c), uint8_t(c % 5)};
        o.lp = {uint8_t(1 + (c + 1) % 3), uint16_t(15000 - 500 * c), uint8_t(1 + c % 4)};
        for (size_t b = 0; b < sim::kBands; ++b) {
            // (b + c) % 13 - 6 runs from -6 to 6, so gain10 stays within 150..210. Band 0 of
            // output 0 gets 150.
            o.bands[b].gain10 = uint16_t(180 + 5 * (int(b + c) % 13 - 6));
            o.bands[b].q100 = uint16_t(100 + 10 * ((b + c) % 40));
            o.bands[b].freq = uint16_t(25 + 600 * b + c);
        }
    }
    for (size_t s = 0; s < sim::kSources; ++s)
        for (size_t c = 0; c < sim::kOutputs; ++c) {
            live.routing[s][c] = uint16_t((c + s) % 4);
            for (size_t row = 0; row < sim::kInputRows; ++row)
                live.mixLevel[s][row][c] = uint8_t(20 + 5 * c + row);
            live.crossMix[s][c].viceGain = uint8_t(30 + (s + c) % 5);
        }
    return st;
}

} // namespace kx::test
