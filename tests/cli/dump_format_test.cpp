// The dump is the profile files' document with what the amplifier holds
// besides: every key the files write is there, with the same value, and
// the text form shows each of them.
#include "cli/dump_format.h"
#include "profiles/profile_writer.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kx::cli {
namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Only the gain of channel 2 depends on k, as -2.5 - k. The live set Varied(0) gets -2.5, and
// sets[n - 1] = Varied(n) gives sceneArray[2] (n = 3) the gain -5.5 that the text test looks for.
ParameterSet Varied(int k)
{
    ParameterSet s;
    s.scene = uint8_t(k);
    s.model = 92;
    s.mainVersion = 1;
    s.slaveVersion = 41;
    s.mainVolume = -12;
    s.source = 5;
    s.ampOn = 0;
    s.bridge[1] = 1;
    s.channels[2].gain = -2.5f - float(k);
    s.channels[5].delay = 1.25f;
    // The text test reads these four values back as eqGain, eqFactor, freq and enable, in that
    // order.
    s.bands[1][3] = {-3.5f, 1.41f, 501, 1};
    s.inputs[5] = {1, 2, 4, 8, 3, 5, 6, 15};
    s.csmViceGain[0][7] = -7;
    s.inMixPhase[5][3] = 1;
    return s;
}

// A member's number, or NaN when it is missing or no number.
double Number(const cJSON *object, const char *key)
{
    const cJSON *v = cJSON_GetObjectItemCaseSensitive(object, key);
    // NaN compares unequal to every number, so an EXPECT_EQ on a missing or non-numeric member
    // fails rather than passing by chance.
    return cJSON_IsNumber(v) ? v->valuedouble : std::nan("");
}

// Every member of `file` is in `dump` under the same path with the same
// value; the failures name the path.
void ExpectContains(const cJSON *dump, const cJSON *file, const std::string &path)
{
    // The walk follows the file's tree, so the dump may hold extra members, while arrays must
    // match in length. Numbers are compared exactly as doubles. Any other file value is expected
    // to be a string in the dump.
    if (cJSON_IsObject(file)) {
        // An ASSERT returns only from this recursive call, so a mismatch ends this branch while
        // its siblings are still checked.
        ASSERT_TRUE(cJSON_IsObject(dump)) << path;
        for (const cJSON *m = file->child; m; m = m->next)
            ExpectContains(cJSON_GetObjectItemCaseSensitive(dump, m->string), m, path + "." + m->string);
    } else if (cJSON_IsArray(file)) {
        ASSERT_TRUE(cJSON_IsArray(dump)) << path;
        ASSERT_EQ(cJSON_GetArraySize(dump), cJSON_GetArraySize(file)) << path;
        for (int i = 0; i < cJSON_GetArraySize(file); ++i)
            ExpectContains(cJSON_GetArrayItem(dump, i), cJSON_GetArrayItem(file, i), path + "[" + std::to_string(i) + "]");
    } else if (cJSON_IsNumber(file)) {
        ASSERT_TRUE(cJSON_IsNumber(dump)) << path;
        EXPECT_EQ(dump->valuedouble, file->valuedouble) << path;
    } else {
        ASSERT_TRUE(cJSON_IsString(dump)) << path;
        EXPECT_STREQ(dump->valuestring, file->valuestring) << path;
    }
}

// Scene n holds Varied(n), and index 4 gets a name. stored is built from sets and slots, which are
// declared before it so that they exist when it is initialised.
struct Scenes {
    std::array<ParameterSet, kSceneCount> sets;
    profiles::SceneNameSlots slots{};
    StoredScenes stored{sets, slots, {}};
    Scenes()
    {
        for (int n = 1; n <= kSceneCount; ++n)
            sets[size_t(n - 1)] = Varied(n);
        // The name is set both as a file slot and as a stored string, so the profile text and the
        // dump are built from the same name.
        slots[4] = profiles::SceneNameSlotFromUtf16(u"低音");
        stored.names[4] = "低音";
    }
};

// The check runs twice, once for the live set alone and once with every scene. Each time the dump
// must hold each member that the matching profile writer emits for the same data.
TEST(DumpFormat, TheJsonNamesEveryFieldOfTheProfileFiles)
{
    const ParameterSet live = Varied(0);
    const Scenes scenes;
    const struct {
        const char *name;
        const StoredScenes *scenes;
        std::optional<std::string> file;
    } cases[] = {
        {"live set", nullptr, profiles::SceneProfileText(live)},
        {"with scenes", &scenes.stored, profiles::WholeConfigText(live, scenes.sets, scenes.slots)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> text = DumpJson(live, c.scenes);
        // Either writer may return nullopt; here both must succeed before anything is compared.
        ASSERT_TRUE(text && c.file);
        JsonPtr dump(cJSON_Parse(text->c_str()), cJSON_Delete);
        JsonPtr file(cJSON_Parse(c.file->c_str()), cJSON_Delete);
        ASSERT_NE(dump, nullptr) << *text;
        ExpectContains(dump.get(), file.get(), "");

        // What the files leave out: the amplifier's identity and switches.
        const cJSON *amp = cJSON_GetObjectItemCaseSensitive(dump.get(), "amplifier");
        ASSERT_TRUE(cJSON_IsObject(amp));
        EXPECT_EQ(Number(amp, "source"), 5);
        EXPECT_EQ(Number(amp, "ampOn"), 0);
        const cJSON *bridge = cJSON_GetObjectItemCaseSensitive(amp, "bridge");
        EXPECT_EQ(cJSON_GetArraySize(bridge), kBridgePairs);
        EXPECT_TRUE(cJSON_IsNumber(cJSON_GetArrayItem(bridge, 1)) && cJSON_GetArrayItem(bridge, 1)->valueint == 1);
        const cJSON *names = cJSON_GetObjectItemCaseSensitive(dump.get(), "sceneNames");
        // sceneNames appears only when stored scenes are passed in.
        EXPECT_EQ(names != nullptr, c.scenes != nullptr);
        if (names) {
            EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetArrayItem(names, 4)), "低音");
        }
    }
}

TEST(DumpFormat, TheTextShowsEachObjectOnALine)
{
    const Scenes scenes;
    const std::optional<std::string> text = DumpText(Varied(0), &scenes.stored);
    ASSERT_TRUE(text);
    // Each pattern starts with a newline, so it must begin a line. Patterns that also end in a
    // newline must match the whole line; the rest only match its start.
    for (const char *line : {
             "\nmodel_name = \"KOV 4.8pin DSP\"\n",
             "\namplifier: model=92 mainVersion=1 slaveVersion=41 source=5 ampOn=0 remote1On=1 remote2On=1 impedance=1\n",
             "\namplifier.bridge = 0 1 0 0\n",
             "\nmainVolume = -12\n",
             "\nsceneNames[4] = \"低音\"\n",
             "\ncurrentProfile.channels[2]: eqSize=31 gain=-2.5 mute=0 delay=0 phase=0 bypass=1\n",
             "\ncurrentProfile.channels[5]: eqSize=31 gain=0 mute=0 delay=1.25",
             "\ncurrentProfile.channels[1].eqArray[3]: freq=501 eqFactor=1.41 eqGain=-3.5 enable=1\n",
             "\ncurrentProfile.inputs[5] = 1 2 4 8 3 5 6 15\n",
             "\ncsmViceGain[0] = 0 0 0 0 0 0 0 -7\n",
             "\ncurrentProfile.inMixPhase[5] = 0 0 0 1\n",
             "\nsceneArray[2].channels[2]: eqSize=31 gain=-5.5 ",
         })
        EXPECT_NE(text->find(line), std::string::npos) << line;
}

} // namespace
} // namespace kx::cli
