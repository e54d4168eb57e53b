#pragma once
// Everything the panel sets for one scene of the amplifier. The controller
// keeps the live set (scene 0) and one per stored scene; profile files are
// serialisations of it. A set is a plain value: copying it copies every
// setting, band and cached curve, and shares nothing.
#include <array>
#include <cstdint>
#include <span>

#include "model/eq_band.h"
#include "model/limits.h"
#include "model/output_channel.h"

namespace kx {

template <typename T, size_t N> using Row = std::array<T, N>;
using PerOutput = Row<int32_t, kOutputCount>;
using PerSourceOutput = Row<PerOutput, kSourceCount>;                     // [source][output]
using PerSourceRowOutput = Row<Row<PerOutput, kInputRows>, kSourceCount>; // [source][row][output]
using Curve = Row<double, kCurvePoints>;

inline constexpr int32_t kNoCrossMixSource = 9;
inline constexpr int32_t kNoLinkPartner = -1;
inline constexpr int32_t kUnknownIdentity = -1;
// Crossing level value v means v - 94 dB.
inline constexpr int32_t kCrossingLevelOffset = 94;

inline constexpr PerOutput kDefaultRoles = {6, 12, 15, 18, 19, 20, 22, 23};

// The values of a set without the response curves computed from them: an
// eighth of a set's size, so a history of edits can keep many of them.
struct ParameterValues {
    bool operator==(const ParameterValues &) const = default;

    // Amplifier identity from the handshake; -1 until known.
    int32_t model = kUnknownIdentity;
    int32_t mainVersion = kUnknownIdentity;
    int32_t slaveVersion = kUnknownIdentity;

    int32_t source = 0;          // input source code 0..8
    int32_t mainVolume = -5;     // dB, -60..+6; -60 shows as off
    int32_t acc = 0;             // ignition delay as the amplifier reports it
    int32_t subVolume = 0;       // kept for profiles only
    uint8_t scene = 0;           // first argument of every command of this set
    int32_t mainVolumeMute = 0;
    int32_t ampOn = 1;
    int32_t remote1On = 1;
    int32_t remote2On = 1;
    int32_t impedance = 1;       // 1 = 2 ohm, 0 = 4 ohm
    int32_t outputCount = kOutputCount;
    Row<uint8_t, kBridgePairs> bridge{};  // flag p bridges outputs 2p and 2p+1

    Row<OutputChannel, kOutputCount> channels{};

    PerSourceOutput inputs{};              // bit r: input row r of the source feeds the output
    PerSourceRowOutput inputMixVolume{};   // crossing levels 0..100
    PerSourceRowOutput crossPhase{};       // shown, never changed
    Row<Row<int32_t, kInputRows>, kSourceCount> inMixPhase{};
    PerSourceOutput csmViceSource{};       // 9 = none
    PerSourceOutput csmViceCh{};
    PerSourceOutput csmViceGain{};         // dB, -32..+16

    PerOutput outputs{};                   // speaker role of each output
    PerOutput linkOutputs{};               // link partner, -1 = none
    PerOutput showOutChEqualizer{};        // curve drawn besides the current one
    int32_t currOutChannel = 0;
    int32_t linkMode = 0;
    int32_t lockMode = 0;
    PerOutput syncFlags{};                 // synchronise group; never stored
    Row<int32_t, kBandCountTemplates> eqSizeTemplate{};

    Row<Row<EqBand, kMaxBands>, kOutputCount> bands{};  // row c belongs to output c
};

class ParameterSet : public ParameterValues {
public:
    ParameterSet();  // every default, scene 0

    // Writes every default back. The scene number is kept: it says which
    // scene of the amplifier this set stands for, and a scene set that lost
    // it would send its commands to the live scene.
    void Reset();

    // The output's band row (all 31 stored bands); empty for an output outside 0..7.
    std::span<EqBand> Bands(int output);
    std::span<const EqBand> Bands(int output) const;

    // The output's bands in use (the first eqSize of the row, eqSize limited to 0..31).
    std::span<EqBand> BandsInUse(int output);
    std::span<const EqBand> BandsInUse(int output) const;

    // eqSize of the output; 0 for an output outside 0..7.
    int32_t BandCount(int output) const;

    // Factory bands for the output's eqSize over its whole row. Returns false
    // for an output outside 0..7.
    [[nodiscard]] bool ResetBands(int output);

    bool operator==(const ParameterSet &) const = default;

    // Response of each output, as last computed: the frequency grid and the total level in dB.
    Row<Curve, kOutputCount> curveX{};
    Row<Curve, kOutputCount> curveY{};
};

} // namespace kx
