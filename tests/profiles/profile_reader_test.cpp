// The readers' checks: each flaw gives its message and leaves the sets as
// the formats say (loaded, reset, or untouched), whatever was read before.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <functional>
#include <memory>

#include "profiles/profile_reader.h"
#include "profiles/profile_writer.h"
#include "tests/profiles/profile_sets.h"

namespace kx::test {
namespace {
using namespace profiles;

using Edit = std::function<std::string(const std::string &text)>;

// Case-sensitive lookup of a member. cJSON returns null when the key is absent.
cJSON *At(cJSON *object, const char *key)
{
    return cJSON_GetObjectItemCaseSensitive(object, key);
}

cJSON *Nth(cJSON *array, int i)
{
    return cJSON_GetArrayItem(array, i);
}

// An edit of the document, printed back to text.
Edit Json(std::function<void(cJSON *root)> change)
{
    // Each call parses the text it is given afresh, so one Edit can be applied to the same
    // original text in every case.
    return [change](const std::string &text) {
        std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(text.c_str()), cJSON_Delete);
        change(root.get());
        char *printed = cJSON_PrintUnformatted(root.get());
        std::string out(printed);
        cJSON_free(printed);
        return out;
    };
}

Edit Cut()
{
    // Keeps the first half, e.g. 100 characters become 50, which leaves JSON that does not parse.
    return [](const std::string &text) { return text.substr(0, text.size() / 2); };
}

// Gives a set the model and versions of the amplifier the panel is connected to. The unedited text
// is accepted against model 92, and the edit to 93 is refused.
ParameterSet Connected(ParameterSet set)
{
    set.model = 92;
    set.mainVersion = 1;
    set.slaveVersion = 41;
    return set;
}

// Defaults, but still the amplifier the panel is connected to.
ParameterSet ResetOf(const ParameterSet &prior)
{
    ParameterSet reset;
    reset.model = prior.model;
    reset.mainVersion = prior.mainVersion;
    reset.slaveVersion = prior.slaveVersion;
    return reset;
}

// The three states a reader can leave its target in, as each case expects.
enum class After { Loaded, Reset, Untouched };

std::string SceneDifference(const std::array<ParameterSet, kSceneCount> &expected,
                            const std::array<ParameterSet, kSceneCount> &actual)
{
    // Scenes are numbered from 1 in the message, e.g. index 4 gives "scene 5: ...".
    for (size_t n = 0; n < expected.size(); ++n)
        if (std::string d = FirstDifference(expected[n], actual[n]); !d.empty())
            return "scene " + std::to_string(n + 1) + ": " + d;
    return "";
}

TEST(SceneProfileReader, EachFlawHasItsMessageAndItsResetRule)
{
    const ParameterSet saved = Varied(1);  // output 1 uses 10 bands, output 2 all 31
    const ParameterSet prior = Connected(Varied(6));
    // Written once and then edited per case, so each case has exactly one flaw.
    const std::string text = *SceneProfileText(saved);
    const struct {
        const char *name;
        Edit edit;
        const char *shown;  // nullptr: nothing
        After after;
        // What a loaded set has besides the saved values.
        std::function<void(ParameterSet &expected)> also = {};
    } cases[] = {
        {"model 93", Json([](cJSON *r) { cJSON_SetNumberValue(At(r, "model"), 93); }), kModelMismatch, After::Reset},
        {"no model", Json([](cJSON *r) { cJSON_DeleteItemFromObject(r, "model"); }), kLoadError, After::Reset},
        {"model as text", Json([](cJSON *r) { cJSON_ReplaceItemInObject(r, "model", cJSON_CreateString("92")); }),
         kLoadError, After::Reset},
        {"7 channels", Json([](cJSON *r) { cJSON_DeleteItemFromArray(At(r, "channels"), 7); }), kLoadError,
         After::Reset},
        {"eqArray one short",
         Json([](cJSON *r) { cJSON_DeleteItemFromArray(At(Nth(At(r, "channels"), 2), "eqArray"), 30); }), kLoadError,
         After::Reset},
        {"eqSize 32",
         Json([](cJSON *r) {
             // The array gets a copy of its first band, so it holds as many bands as eqSize says.
             // The flaw is then the size 32 alone, one past the 31 bands an output can have.
             cJSON *ch = Nth(At(r, "channels"), 2);
             cJSON_SetNumberValue(At(ch, "eqSize"), 32);
             cJSON_AddItemToArray(At(ch, "eqArray"), cJSON_Duplicate(Nth(At(ch, "eqArray"), 0), true));
         }),
         kLoadError, After::Reset},
        {"gain as text",
         Json([](cJSON *r) { cJSON_ReplaceItemInObject(Nth(At(r, "channels"), 7), "gain", cJSON_CreateString("-1")); }),
         kLoadError, After::Reset},
        {"no high-pass",
         Json([](cJSON *r) { cJSON_DeleteItemFromObject(At(Nth(At(r, "channels"), 3), "crossover"), "hp"); }),
         kLoadError, After::Reset},
        {"band without enable",
         Json([](cJSON *r) { cJSON_DeleteItemFromObject(Nth(At(Nth(At(r, "channels"), 5), "eqArray"), 4), "enable"); }),
         kLoadError, After::Reset},
        {"inputs row of 7", Json([](cJSON *r) { cJSON_DeleteItemFromArray(Nth(At(r, "inputs"), 8), 7); }), kLoadError,
         After::Reset},
        {"no inMixPhase", Json([](cJSON *r) { cJSON_DeleteItemFromObject(r, "inMixPhase"); }), kLoadError,
         After::Reset},
        {"no lockMode", Json([](cJSON *r) { cJSON_DeleteItemFromObject(r, "lockMode"); }), kLoadError, After::Reset},
        {"does not parse", Cut(), kOpenError, After::Untouched},
        {"empty file", [](const std::string &) { return std::string(); }, kOpenError, After::Untouched},
        {"no csmViceSource", Json([](cJSON *r) { cJSON_DeleteItemFromObject(r, "csmViceSource"); }), nullptr,
         After::Loaded, [&](ParameterSet &e) { e.csmViceSource = prior.csmViceSource; }},
        {"csmViceCh broken at source 4",
         Json([](cJSON *r) { cJSON_ReplaceItemInArray(At(r, "csmViceCh"), 4, cJSON_CreateString("x")); }), nullptr,
         After::Loaded,
         [&](ParameterSet &e) {
             // Reading this table stops at the broken entry: sources 0 to 3 take the saved values
             // and the rest keep the prior ones.
             for (size_t s = 4; s < size_t(kSourceCount); ++s)
                 e.csmViceCh[s] = prior.csmViceCh[s];
         }},
        {"model_name differs",
         Json([](cJSON *r) { cJSON_ReplaceItemInObject(r, "model_name", cJSON_CreateString("other")); }), nullptr,
         After::Loaded},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of the connected prior set, so earlier cases cannot
        // leak into it.
        ParameterSet target = prior;
        Shown shown;
        const bool loaded = ReadSceneProfileText(c.edit(text), target, shown.Sink());
        EXPECT_EQ(loaded, c.after == After::Loaded);
        // Exactly one token when the case names one, otherwise none.
        EXPECT_EQ(shown.tokens, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        ParameterSet expected = prior;
        // Reset keeps only the identity fields. Untouched leaves `expected` as the prior set.
        if (c.after == After::Reset) {
            expected = ResetOf(prior);
        } else if (c.after == After::Loaded) {
            expected = saved;
            // A loaded profile never replaces the model or versions, and the file holds only the
            // bands in use. Those fields, and the bands past the in-use ones, come from the prior
            // set.
            expected.model = prior.model;
            expected.mainVersion = prior.mainVersion;
            expected.slaveVersion = prior.slaveVersion;
            KeepBandsPastInUse(expected, prior);
            if (c.also)
                c.also(expected);
        }
        EXPECT_EQ(FirstDifference(expected, target), "");
    }
}

class WholeConfigReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved scenes use seeds 2 to 11 and the targets use seeds 20 to 29, so any scene the
        // reader writes differs from the one it replaced. Names run "name 0" to "name 9" against
        // "old".
        for (int n = 0; n < kSceneCount; ++n) {
            savedScenes[size_t(n)] = Varied(n + 2);
            savedNames[size_t(n)] = SceneNameSlotFromUtf16(u"name " + std::u16string(1, char16_t(u'0' + n)));
            scenes[size_t(n)] = priorScenes[size_t(n)] = Varied(n + 20);
            names[size_t(n)] = priorNames[size_t(n)] = SceneNameSlotFromUtf16(u"old");
        }
        text = *WholeConfigText(saved, savedScenes, savedNames);
    }

    // Reads the edited text into the live set, the scenes and the names, collecting any tokens
    // into `shown`.
    bool Read(const Edit &edit) { return ReadWholeConfigText(edit(text), live, scenes, names, shown.Sink()); }

    const ParameterSet saved = Varied(1);
    std::array<ParameterSet, kSceneCount> savedScenes;
    SceneNameSlots savedNames{};
    std::string text;

    const ParameterSet priorLive = Connected(Varied(6));
    std::array<ParameterSet, kSceneCount> priorScenes;
    SceneNameSlots priorNames{};

    ParameterSet live = priorLive;
    std::array<ParameterSet, kSceneCount> scenes;
    SceneNameSlots names{};
    Shown shown;
};

TEST_F(WholeConfigReader, TextThatDoesNotParseIsALoadErrorThatTouchesNothing)
{
    // For a whole configuration, text that does not parse shows the load error, unlike a scene
    // profile, which shows the open error. The live set is not reset either.
    EXPECT_FALSE(Read(Cut()));
    EXPECT_EQ(shown.tokens, std::vector<std::string>{kLoadError});
    EXPECT_EQ(FirstDifference(priorLive, live), "");
    EXPECT_EQ(SceneDifference(priorScenes, scenes), "");
    EXPECT_EQ(names, priorNames);
}

TEST_F(WholeConfigReader, OtherModelResetsTheLiveSetOnly)
{
    // The model check fails before any scene or name is read, so only the live set changes.
    EXPECT_FALSE(Read(Json([](cJSON *r) { cJSON_SetNumberValue(At(r, "model"), 93); })));
    EXPECT_EQ(shown.tokens, std::vector<std::string>{kModelMismatch});
    EXPECT_EQ(FirstDifference(ResetOf(priorLive), live), "");
    EXPECT_EQ(SceneDifference(priorScenes, scenes), "");
    EXPECT_EQ(names, priorNames);
}

TEST_F(WholeConfigReader, BrokenSceneArrayResetsTheLiveSetAndKeepsWhatWasReadBefore)
{
    // Scene 5 has no channels: scenes 1 to 4 and the names are in, scene 5
    // got as far as its routing, scenes 6 to 10 are as they were.
    EXPECT_FALSE(Read(Json([](cJSON *r) { cJSON_DeleteItemFromObject(Nth(At(r, "sceneArray"), 4), "channels"); })));
    EXPECT_EQ(shown.tokens, std::vector<std::string>{kLoadError});
    EXPECT_EQ(FirstDifference(ResetOf(priorLive), live), "");
    // Names are read before the scene array, so all ten saved names are already in.
    EXPECT_EQ(names, savedNames);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n + 1);
        // The fields a whole configuration does not carry keep the target's own values. Here those
        // are the prior scene's, not the defaults AsStoredScene puts in.
        ParameterSet expected = AsStoredScene(savedScenes[size_t(n)], saved);
        expected.inMixPhase = priorScenes[size_t(n)].inMixPhase;  // not carried: kept
        expected.mainVolume = priorScenes[size_t(n)].mainVolume;
        expected.acc = priorScenes[size_t(n)].acc;
        expected.subVolume = priorScenes[size_t(n)].subVolume;
        expected.mainVolumeMute = priorScenes[size_t(n)].mainVolumeMute;
        KeepBandsPastInUse(expected, priorScenes[size_t(n)]);
        EXPECT_EQ(FirstDifference(expected, scenes[size_t(n)]), "");
    }
    // Scene 5 took its routing and stopped at the missing channels.
    EXPECT_EQ(scenes[4].inputs, savedScenes[4].inputs);
    EXPECT_EQ(scenes[4].channels, priorScenes[4].channels);
    for (size_t n = 5; n < size_t(kSceneCount); ++n)
        EXPECT_EQ(FirstDifference(priorScenes[n], scenes[n]), "") << n + 1;
}

TEST_F(WholeConfigReader, NineNamesAreALoadErrorAndAnOversizedNameAnEmptySlot)
{
    // Deleting index 9 leaves nine names. This fails before anything is stored, but the live set
    // is still reset.
    EXPECT_FALSE(Read(Json([](cJSON *r) { cJSON_DeleteItemFromArray(At(r, "sceneName"), 9); })));
    EXPECT_EQ(shown.tokens, std::vector<std::string>{kLoadError});
    EXPECT_EQ(FirstDifference(ResetOf(priorLive), live), "");
    EXPECT_EQ(names, priorNames);
    EXPECT_EQ(SceneDifference(priorScenes, scenes), "");

    shown.tokens.clear();
    // 18 bytes do not fit a 16-byte slot.
    EXPECT_TRUE(Read(Json([](cJSON *r) {
        cJSON_ReplaceItemInArray(At(r, "sceneName"), 2, cJSON_CreateString("QQBCAEMARABFAEYARwBIAEkA"));
    })));
    EXPECT_TRUE(shown.tokens.empty());
    // An oversized name empties only its own slot, and the load still succeeds.
    EXPECT_EQ(names[2], SceneNameSlot{});
    EXPECT_EQ(names[3], savedNames[3]);
}

} // namespace
} // namespace kx::test
