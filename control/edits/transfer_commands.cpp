/*
 * Builds the ordered command lists that send whole parameter sets to the amplifier. A Builder
 * reads one set and the wire format by reference and appends commands in the order its steps are
 * called. Each public function first copies its set and stamps the scene the commands must
 * address, then calls the steps in a fixed order and takes the list. Entries start unqueued;
 * crossing levels, explicit flags and QueueFrom mark the ones that go through the queue.
 */
#include "control/edits/transfer_commands.h"

#include "control/edits/set_commands.h"
#include "model/input_sources.h"

#include <algorithm>

namespace kx::edits {
namespace {

constexpr uint8_t kFirstOut = 0;
constexpr uint8_t kLastOut = kOutputCount - 1;
constexpr uint8_t kStoreNow = 1;

// Holds the set and the wire format by reference, so both must outlive it; the functions below
// always build it from locals.
class Builder {
public:
    Builder(const ParameterSet &set, const WireFormat &wire) : set_(set), wire_(wire) {}

    void Add(CommandData c, bool queued = false) { list_.push_back({c, queued}); }

    // Filters (low-pass, then high-pass) and the bands in use of every output.
    void FiltersAndBands()
    {
        for (int c = 0; c < kOutputCount; ++c) {
            Add(FilterCommand(set_, c, false));
            Add(FilterCommand(set_, c, true));
            for (int b = 0; b < set_.BandCount(c); ++b)
                Add(BandCommand(set_, c, b));
        }
    }

    // Roles, trims, mutes, phases, delays and EQ bypass of outputs 0..7,
    // each as one range command.
    void Outputs()
    {
        std::array<uint8_t, kOutputCount> roles{}, mutes{}, phases{}, bypass{};
        std::array<float, kOutputCount> attenuation{}, delays{};
        for (size_t c = 0; c < kOutputCount; ++c) {
            const OutputChannel &ch = set_.channels[c];
            roles[c] = uint8_t(set_.outputs[c]);
            // A gain of -3.5 dB goes out as an attenuation of 3.5.
            attenuation[c] = 0.0f - ch.gain;  // the amplifier takes an attenuation
            mutes[c] = ch.mute ? 1 : 0;
            phases[c] = ch.phase ? 1 : 0;
            delays[c] = ch.delay;
            bypass[c] = ch.bypass;
        }
        // Every command carries set_.scene: 0 for the live settings, or a stored scene's number.
        const uint8_t s = set_.scene;
        Add(cmd::DSP_CH_TYPE(s, 0, kFirstOut, kLastOut, roles));
        Add(cmd::DSP_TRIM_CH(s, 0, kFirstOut, kLastOut, attenuation, wire_.trimTwoByte));
        Add(cmd::DSP_MUTE_CH(s, 0, kFirstOut, kLastOut, mutes));
        Add(cmd::DSP_PHASE_CH(s, 0, kFirstOut, kLastOut, phases));
        Add(cmd::DSP_DELAY_CH(s, 0, kFirstOut, kLastOut, delays));
        Add(cmd::DSP_EQ_BYPASS(s, 0, kFirstOut, kLastOut, bypass));
    }

    void Routing(int source, bool queued = false)
    {
        std::array<uint16_t, kOutputCount> masks{};
        for (size_t c = 0; c < kOutputCount; ++c)
            masks[c] = uint16_t(set_.inputs[size_t(source)][c]);
        Add(cmd::DSP_MIX_CH(set_.scene, uint8_t(source), kFirstOut, kLastOut, masks, wire_.mixFormat), queued);
    }

    // The crossing levels of every input row a source offers.
    void CrossingLevels()
    {
        // Rows stop at the smaller of the source's channel count and kInputRows, so inputMixVolume
        // is never read past its rows.
        for (int s = 0; s < kSourceCount; ++s)
            for (int row = 0; row < std::min<int>(InputChannelsOfSource(s), kInputRows); ++row) {
                std::array<uint8_t, kOutputCount> levels{};
                for (size_t c = 0; c < kOutputCount; ++c)
                    levels[c] = uint8_t(set_.inputMixVolume[size_t(s)][size_t(row)][c]);
                Add(cmd::DSP_INPUT_MIX_CH_TRIM(set_.scene, uint8_t(s), uint8_t(row), kFirstOut, kLastOut, levels),
                    true);
            }
    }

    void MainVolumeAndMute(bool queued)
    {
        // The volume goes out counted down from kMaxMainVolume: a mainVolume equal to it sends 0.
        Add(cmd::DSP_VOLUME(kMaxMainVolume - set_.mainVolume), queued);
        Add(cmd::DSP_MUTE(uint8_t(set_.mainVolumeMute)), queued);
    }

    // Clamping keeps Routing inside set_.inputs: a source of -1 routes source 0, and one too large
    // routes the last source.
    int Source() const { return std::clamp(set_.source, 0, kSourceCount - 1); }
    TransferList Take() { return std::move(list_); }
    // Everything from `first` on goes through the queue.
    void QueueFrom(size_t first)
    {
        for (size_t i = first; i < list_.size(); ++i)
            list_[i].queued = true;
    }

private:
    const ParameterSet &set_;
    const WireFormat &wire_;
    TransferList list_;
};

} // namespace

// The copy's scene is forced to 0, so every command addresses the live settings. Main volume and
// mute lead, unqueued, and only the current source's routing goes out.
TransferList CurrentProfileCommands(const ParameterSet &live, const WireFormat &wire)
{
    ParameterSet set = live;
    set.scene = 0;
    Builder b(set, wire);
    b.MainVolumeAndMute(false);
    b.FiltersAndBands();
    b.Outputs();
    b.Routing(b.Source());
    b.CrossingLevels();
    return b.Take();
}

// The scene number replaces the copy's own, and the name and the store follow every value of the
// scene.
TransferList StoredSceneCommands(const ParameterSet &source, int scene, const SceneNameBytes &name,
                                 const WireFormat &wire)
{
    ParameterSet set = source;
    set.scene = uint8_t(scene);
    Builder b(set, wire);
    b.FiltersAndBands();
    b.Outputs();
    b.Routing(b.Source());
    b.CrossingLevels();
    b.Add(cmd::SetSceneName(uint8_t(scene), name));
    b.Add(cmd::SaveScene(uint8_t(scene), kStoreNow));
    return b.Take();
}

// Each scene n takes scenes[n-1] and names[n-1]. The live part then adds every source's routing
// and goes wholly through the queue, while the scenes' commands keep the flags StoredSceneCommands
// gave them.
TransferList WholeProfileCommands(const ParameterSet &live, const SceneSets &scenes, const SceneNames &names,
                                  const WireFormat &wire)
{
    TransferList all;
    for (int n = 1; n <= kSceneCount; ++n) {
        TransferList one = StoredSceneCommands(scenes[size_t(n - 1)], n, names[size_t(n - 1)], wire);
        all.insert(all.end(), one.begin(), one.end());
    }
    ParameterSet set = live;
    set.scene = 0;
    Builder b(set, wire);
    b.MainVolumeAndMute(true);
    b.FiltersAndBands();
    b.Outputs();
    for (int s = 0; s < kSourceCount; ++s)
        b.Routing(s);
    b.CrossingLevels();
    b.QueueFrom(0);
    TransferList tail = b.Take();
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

} // namespace kx::edits
