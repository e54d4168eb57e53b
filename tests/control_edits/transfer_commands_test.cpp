// The whole-set transfers as tables: which commands, in which order, to
// which scene, through which path; and that every value of a set is what
// goes out.
#include "control/edits/transfer_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx::edits {
namespace {

// A list as runs of "name@scene" (q when queued) with their lengths, so a
// table row reads like the order the amplifier sees. The scene is the first
// data byte for every command but the two main-volume ones (shown as @-).
struct Span {
    std::string what;
    int count;
    // A defaulted equality lets EXPECT_EQ compare whole vectors of runs.
    bool operator==(const Span &) const = default;
};

// Builds "name@scene", adding q when queued, for example "DSP_FILTER@4" or
// "DSP_INPUT_MIX_CH_TRIM@0q". Main volume and mute of type CMD_DSP show "-" because their first
// data byte is not a scene.
std::string Label(const TransferCommand &t)
{
    const CommandData &c = t.command;
    const bool unscoped = c.subcmd == dsp::VOLUME || c.subcmd == dsp::MUTE;
    std::string s = std::string(c.name) + "@" + (unscoped && c.type == CMD_DSP ? "-" : std::to_string(c.data[0]));
    return t.queued ? s + "q" : s;
}

// Folds consecutive commands with equal labels into one run, so 31 band commands become one
// "DSP_EQ_CH@0 x31" entry. It also checks that every command in the list is valid.
std::vector<Span> Spans(const TransferList &list)
{
    std::vector<Span> runs;
    for (const TransferCommand &t : list) {
        EXPECT_TRUE(t.command.valid) << t.command.name;
        const std::string l = Label(t);
        if (!runs.empty() && runs.back().what == l)
            ++runs.back().count;
        else
            runs.push_back({l, 1});
    }
    return runs;
}

// Lets gtest print runs in failure messages as "label xcount".
std::ostream &operator<<(std::ostream &os, const Span &r) { return os << r.what << " x" << r.count; }

// Adds to the last run when the label matches, so expected lists merge the same way Spans does.
// With bands {3,0,0,0,0,0,0,2}, this gives FILTER x2, EQ_CH x3, FILTER x14 and EQ_CH x2, because
// the filters of outputs 1 to 7 join into one run.
void Push(std::vector<Span> &runs, const std::string &what, int count)
{
    if (!runs.empty() && runs.back().what == what)
        runs.back().count += count;
    else
        runs.push_back({what, count});
}

// Filters and bands of outputs 0..7 for the given band counts.
void AddOutputs(std::vector<Span> &runs, const std::string &at, const std::array<int, kOutputCount> &bands)
{
    // Per output, two filter commands come first, then one EQ command per band; an output with
    // zero bands adds no EQ run.
    for (int b : bands) {
        Push(runs, "DSP_FILTER" + at, 2);
        if (b > 0)
            Push(runs, "DSP_EQ_CH" + at, b);
    }
    // The six per-channel commands follow once each, after all outputs, because each one covers
    // every output.
    for (const char *n : {"DSP_CH_TYPE", "DSP_TRIM_CH", "DSP_MUTE_CH", "DSP_PHASE_CH", "DSP_DELAY_CH", "DSP_EQ_BYPASS"})
        Push(runs, n + at, 1);
}

// A default set that differs only in its scene number and its per-output band counts.
ParameterSet WithBands(const std::array<int, kOutputCount> &bands, uint8_t scene)
{
    ParameterSet set;
    set.scene = scene;
    for (size_t c = 0; c < kOutputCount; ++c)
        set.channels[c].eqSize = bands[c];
    return set;
}

TEST(TransferCommands, ListsFollowTheSetsBandCountsAndAddressTheirScene)
{
    const std::array<int, kOutputCount> full{31, 31, 31, 31, 31, 31, 31, 31};
    const std::array<int, kOutputCount> mixed{31, 11, 0, 5, 31, 1, 8, 9};
    const WireFormat wire{};
    const struct {
        const char *name;
        std::array<int, kOutputCount> bands;
        // Differs from the target scene in the "set of another scene" row, which shows that the
        // scene passed in, not set.scene, is what the commands address.
        uint8_t ownScene;  // the scene number the copied set carries
    } cases[] = {{"full", full, 0}, {"mixed", mixed, 0}, {"set of another scene", mixed, 7}};

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ParameterSet set = WithBands(c.bands, c.ownScene);

        // The live transfer starts with unscoped main volume and mute, then the outputs at scene
        // 0, one mix command and 14 queued input-mix trims.
        std::vector<Span> live = {{"DSP_VOLUME@-", 1}, {"DSP_MUTE@-", 1}};
        AddOutputs(live, "@0", c.bands);
        live.push_back({"DSP_MIX_CH@0", 1});
        live.push_back({"DSP_INPUT_MIX_CH_TRIM@0q", 14});
        EXPECT_EQ(Spans(CurrentProfileCommands(set, wire)), live);

        // A zeroed name; only the order and the scene of SetSceneName are checked here.
        SceneNameBytes name{};
        std::vector<Span> stored;
        // A stored scene carries no main volume or mute, and it ends with its name and then the
        // save, all at scene 4.
        AddOutputs(stored, "@4", c.bands);
        stored.push_back({"DSP_MIX_CH@4", 1});
        stored.push_back({"DSP_INPUT_MIX_CH_TRIM@4q", 14});
        stored.push_back({"SetSceneName@4", 1});
        stored.push_back({"SaveScene@4", 1});
        EXPECT_EQ(Spans(StoredSceneCommands(set, 4, name, wire)), stored);
    }
}

TEST(TransferCommands, WholeConfigurationStoresTenScenesThenQueuesTheLiveSet)
{
    const std::array<int, kOutputCount> bands{3, 0, 0, 0, 0, 0, 0, 2};
    SceneSets scenes;
    for (int n = 0; n < kSceneCount; ++n)
        scenes[size_t(n)] = WithBands(bands, uint8_t(n + 1));
    SceneNames names{};
    const ParameterSet live = WithBands(bands, 0);

    const TransferList list = WholeProfileCommands(live, scenes, names, WireFormat{});
    std::vector<Span> want;
    // Scenes go out in order 1 to kSceneCount, each complete with its name and save, before
    // anything of the live set.
    for (int n = 1; n <= kSceneCount; ++n) {
        // Built in two steps: GCC 12 warns wrongly (-Wrestrict) on "literal" + to_string.
        std::string at = "@";
        at += std::to_string(n);
        AddOutputs(want, at, bands);
        want.push_back({"DSP_MIX_CH" + at, 1});
        want.push_back({"DSP_INPUT_MIX_CH_TRIM" + at + "q", 14});
        want.push_back({"SetSceneName" + at, 1});
        want.push_back({"SaveScene" + at, 1});
    }
    // In the whole transfer the live set is queued throughout, including volume and mute, which
    // the live-only list sends unqueued.
    want.push_back({"DSP_VOLUME@-q", 1});
    want.push_back({"DSP_MUTE@-q", 1});
    AddOutputs(want, "@0q", bands);
    // Here the mix command goes out kSourceCount times, where the live-only list sends it once.
    want.push_back({"DSP_MIX_CH@0q", kSourceCount});
    want.push_back({"DSP_INPUT_MIX_CH_TRIM@0q", 14});
    EXPECT_EQ(Spans(list), want);

    // Each scene is stored at once (immediately 1) after its name.
    int stores = 0;
    // data[1] of each SAVE_SCENE must be 1, and exactly kSceneCount of them must appear.
    for (const TransferCommand &t : list)
        if (t.command.type == CMD_FLASH && t.command.subcmd == flash::SAVE_SCENE) {
            ++stores;
            EXPECT_EQ(t.command.data[1], 1);
        }
    EXPECT_EQ(stores, kSceneCount);
}

TEST(TransferCommands, ValuesOfTheSetAreWhatGoesOut)
{
    ParameterSet set = WithBands({2, 0, 0, 0, 0, 0, 0, 0}, 0);
    set.mainVolume = -20;
    set.mainVolumeMute = 1;
    set.source = 5;
    set.channels[0].crossover.lp.SetFrequency(5000);
    set.bands[0][1].freq = 1000;
    set.bands[0][1].eqFactor = 4.3f;
    set.bands[0][1].eqGain = 3.5f;
    // The expected command for band 0 carries its frequency and Q, but a gain of 0 instead of 6
    // dB.
    set.bands[0][0].eqGain = 6.0f;   // switched off: the amplifier plays it flat
    set.bands[0][0].enable = 0;
    set.channels[3].gain = -6.5f;
    set.channels[6].mute = 1;
    set.channels[2].phase = 1;
    set.channels[1].delay = 12.345f;
    set.channels[4].bypass = 1;
    set.outputs = {1, 2, 3, 4, 5, 6, 7, 8};
    set.inputs[5] = {1, 2, 4, 8, 3, 0, 0, 15};
    // Only the mix rows of source 5 may appear in the expected commands; source 0's masks must not
    // show up.
    set.inputs[0] = {3, 3, 3, 3, 3, 3, 3, 3};  // not the source in use: not sent
    set.inputMixVolume[5][3] = {0, 10, 20, 30, 40, 50, 60, 100};
    // A non-default wire format; the expected trim and mix commands below are built with true and
    // 4 as their last arguments.
    const WireFormat wire{true, 4};

    const TransferList list = CurrentProfileCommands(set, wire);
    // Returns the nth DSP command with this subcommand; nth-- == 0 counts matches down. On a miss
    // it records a failure and returns a static empty command, so the comparison fails without
    // reading past the list.
    auto find = [&](uint8_t subcmd, int nth = 0) -> const CommandData & {
        for (const TransferCommand &t : list)
            if (t.command.type == CMD_DSP && t.command.subcmd == subcmd && nth-- == 0)
                return t.command;
        static CommandData none;
        ADD_FAILURE() << "no command " << int(subcmd);
        return none;
    };
    // Compares the full byte images, so every field of the command is checked, not just the
    // decoded values.
    auto same = [](const CommandData &a, const CommandData &b) { return std::ranges::equal(a.bytes(), b.bytes()); };

    // -20 goes out as 26, that is 6 - (-20).
    EXPECT_TRUE(same(find(dsp::VOLUME), cmd::DSP_VOLUME(26)));  // sent as 6 - volume
    EXPECT_TRUE(same(find(dsp::MUTE), cmd::DSP_MUTE(1)));
    // Low-pass first.
    EXPECT_TRUE(same(find(dsp::FILTER, 0), cmd::DSP_FILTER(0, 0, 0, kLowPassFilter, uint8_t(set.channels[0].crossover.lp.type()), 5000, uint8_t(set.channels[0].crossover.lp.slope()))));
    EXPECT_TRUE(same(find(dsp::EQ_CH, 1), cmd::DSP_EQ_CH(0, 0, 0, 1, 1000, 4.3f, 3.5f)));
    const EqBand &off = set.bands[0][0];
    // The EQ command for the disabled band 0 comes first in the list.
    EXPECT_TRUE(same(find(dsp::EQ_CH, 0), cmd::DSP_EQ_CH(0, 0, 0, 0, uint16_t(off.freq), off.eqFactor, 0.0f)));
    const std::array<uint8_t, 8> roles{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(same(find(dsp::CH_TYPE), cmd::DSP_CH_TYPE(0, 0, 0, 7, roles)));
    std::array<float, 8> att{};
    for (size_t c = 0; c < 8; ++c)
        att[c] = -set.channels[c].gain;
    EXPECT_TRUE(same(find(dsp::TRIM_CH), cmd::DSP_TRIM_CH(0, 0, 0, 7, att, true)));
    // Per-output flags start at data[4], so output 6's mute sits at data[10].
    EXPECT_EQ(find(dsp::MUTE_CH).data[4 + 6], 1);
    EXPECT_EQ(find(dsp::PHASE_CH).data[4 + 2], 1);
    EXPECT_EQ(find(dsp::EQ_BYPASS).data[4 + 4], 1);
    std::array<float, 8> delays{};
    for (size_t c = 0; c < 8; ++c)
        delays[c] = set.channels[c].delay;
    EXPECT_TRUE(same(find(dsp::DELAY_CH), cmd::DSP_DELAY_CH(0, 0, 0, 7, delays)));
    const std::array<uint16_t, 8> masks{1, 2, 4, 8, 3, 0, 0, 15};
    // One mix command carries source 5's eight input masks.
    EXPECT_TRUE(same(find(dsp::MIX_CH), cmd::DSP_MIX_CH(0, 5, 0, 7, masks, 4)));
    const std::array<uint8_t, 8> levels{0, 10, 20, 30, 40, 50, 60, 100};
    // Rows of sources 0, 2, 3 come first (6 of them), then source 5's rows 0..3.
    EXPECT_TRUE(same(find(dsp::INPUT_MIX_CH_TRIM, 6 + 3), cmd::DSP_INPUT_MIX_CH_TRIM(0, 5, 3, 0, 7, levels)));
}

} // namespace
} // namespace kx::edits
