// The two profile documents: what they store comes back, byte for byte
// the way cJSON prints them.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "profiles/profile_reader.h"
#include "profiles/profile_writer.h"
#include "tests/profiles/profile_sets.h"

namespace kx::test {
namespace {
using namespace profiles;

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The tree is deleted on every path; a null pointer means the parse failed.
JsonPtr Parse(const std::string &text)
{
    return JsonPtr(cJSON_Parse(text.c_str()), cJSON_Delete);
}

// cJSON_PrintUnformatted can return null; that case becomes an empty string, so comparisons fail
// instead of crashing.
std::string Print(const cJSON *json)
{
    char *text = cJSON_PrintUnformatted(json);
    std::string out = text ? text : "";
    cJSON_free(text);
    return out;
}

// Member names in document order, found by following the child and next chain; this is how key
// order is checked.
std::vector<std::string> Keys(const cJSON *object)
{
    std::vector<std::string> keys;
    for (const cJSON *e = object ? object->child : nullptr; e; e = e->next)
        keys.emplace_back(e->string);
    return keys;
}

// Ten names: two empty, Cyrillic and CJK text, one and seven letters, and some longer than a slot
// holds.
const std::u16string kNames[kSceneCount] = {u"Bass", u"", u"Клуб 7", u"ABCDEFG", u"低音炮", u"x", u"Road trip", u"9", u"", u"Night"};

TEST(ProfileDocument, SceneProfileRestoresEveryStoredField)
{
    // Seeds 1 and 4 give two sets that differ from each other and from the defaults.
    for (int seed : {1, 4}) {
        SCOPED_TRACE(seed);
        const ParameterSet saved = Varied(seed);
        const std::optional<std::string> text = SceneProfileText(saved);
        ASSERT_TRUE(text);
        ParameterSet loaded;
        Shown shown;
        // Shown collects the tokens the reader reports, and a clean load reports none.
        ASSERT_TRUE(ReadSceneProfileText(*text, loaded, shown.Sink()));
        EXPECT_TRUE(shown.tokens.empty());
        // FirstDifference names the first field that differs, so an empty result means every
        // stored field came back.
        EXPECT_EQ(FirstDifference(saved, loaded), "");
    }
}

TEST(ProfileDocument, WholeConfigRestoresLiveSetTenScenesAndTenNames)
{
    const ParameterSet live = Varied(1);
    std::array<ParameterSet, kSceneCount> scenes;
    SceneNameSlots names{};
    for (int n = 0; n < kSceneCount; ++n) {
        // Scenes take seeds 2 to 11, so none equals the live set.
        scenes[size_t(n)] = Varied(n + 2);
        names[size_t(n)] = SceneNameSlotFromUtf16(kNames[n]);
    }
    const std::optional<std::string> text = WholeConfigText(live, scenes, names);
    ASSERT_TRUE(text);

    ParameterSet gotLive;
    std::array<ParameterSet, kSceneCount> got;
    SceneNameSlots gotNames;
    for (SceneNameSlot &slot : gotNames)
        slot.fill(0x41);  // every slot is replaced, not merged
    Shown shown;
    ASSERT_TRUE(ReadWholeConfigText(*text, gotLive, got, gotNames, shown.Sink()));
    EXPECT_TRUE(shown.tokens.empty());
    EXPECT_EQ(FirstDifference(live, gotLive), "");
    for (int n = 0; n < kSceneCount; ++n) {
        SCOPED_TRACE("scene " + std::to_string(n + 1));
        // The expected value is AsStoredScene(scene, live) because a sceneArray entry carries
        // fewer keys than a full set, inMixPhase among them.
        EXPECT_EQ(FirstDifference(AsStoredScene(scenes[size_t(n)], live), got[size_t(n)]), "");
        EXPECT_EQ(gotNames[size_t(n)], names[size_t(n)]);
        // Names longer than kMaxSceneNameChars come back cut to that many characters.
        EXPECT_TRUE(Utf16FromSceneNameSlot(gotNames[size_t(n)]) == kNames[n].substr(0, kMaxSceneNameChars));
    }
}

TEST(ProfileDocument, KeysComeInTheirOrderAndTheTextIsCJsonsOwnPrinting)
{
    const ParameterSet live = Varied(2);
    std::array<ParameterSet, kSceneCount> scenes;
    SceneNameSlots names{};
    names[0] = SceneNameSlotFromUtf16(u"Bass");
    const std::string spf = *SceneProfileText(live);
    const std::string wpf = *WholeConfigText(live, scenes, names);
    for (const std::string *text : {&spf, &wpf}) {
        const JsonPtr json = Parse(*text);
        ASSERT_TRUE(json);
        EXPECT_EQ(Print(json.get()), *text);  // no white space, no line break at the end
    }

    const JsonPtr s = Parse(spf);
    // cJSON keeps members in insertion order, so this list is also the order in which the writer
    // must add them.
    EXPECT_EQ(Keys(s.get()), (std::vector<std::string>{
                                 "model", "model_name", "mainVolume", "acc", "subVolume", "mainVolumeMute",
                                 "channels", "inputs", "inputMixVolume", "csmViceSource", "csmViceCh", "csmViceGain",
                                 "outputs", "linkOutputs", "showOutChEqualizer", "currOutChannel", "linkMode",
                                 "lockMode", "inMixPhase"}));
    const std::vector<std::string> channelKeys = {"eqSize", "gain", "mute", "delay", "phase", "bypass", "crossover", "eqArray"};
    // Only channel 0 and its first band are inspected for key order.
    const cJSON *channel = cJSON_GetArrayItem(cJSON_GetObjectItem(s.get(), "channels"), 0);
    EXPECT_EQ(Keys(channel), channelKeys);
    EXPECT_EQ(Keys(cJSON_GetObjectItem(channel, "crossover")), (std::vector<std::string>{"bpType", "hp", "lp"}));
    EXPECT_EQ(Keys(cJSON_GetObjectItem(cJSON_GetObjectItem(channel, "crossover"), "lp")),
              (std::vector<std::string>{"fs", "type", "slope", "bypass"}));
    EXPECT_EQ(Keys(cJSON_GetArrayItem(cJSON_GetObjectItem(channel, "eqArray"), 0)),
              (std::vector<std::string>{"freq", "eqFactor", "eqGain", "enable"}));

    const JsonPtr w = Parse(wpf);
    // The whole config is laid out differently: scene names and the csmVice arrays sit at the top,
    // and the live set's per-channel data moves under currentProfile.
    EXPECT_EQ(Keys(w.get()), (std::vector<std::string>{"model", "model_name", "mainVolume", "acc", "subVolume",
                                                        "mainVolumeMute", "sceneName", "csmViceSource", "csmViceCh",
                                                        "csmViceGain", "currentProfile", "sceneArray"}));
    EXPECT_EQ(Keys(cJSON_GetObjectItem(w.get(), "currentProfile")),
              (std::vector<std::string>{"channels", "inputs", "inputMixVolume", "inMixPhase", "outputs", "linkOutputs",
                                        "showOutChEqualizer", "currOutChannel", "linkMode", "lockMode"}));
    const cJSON *sceneArray = cJSON_GetObjectItem(w.get(), "sceneArray");
    ASSERT_EQ(cJSON_GetArraySize(sceneArray), kSceneCount);
    // Scene entries leave out inMixPhase, which only currentProfile carries.
    EXPECT_EQ(Keys(cJSON_GetArrayItem(sceneArray, 9)),
              (std::vector<std::string>{"channels", "inputs", "inputMixVolume", "outputs", "linkOutputs",
                                        "showOutChEqualizer", "currOutChannel", "linkMode", "lockMode"}));

    // Every name slot is 16 bytes as Base64: 24 characters; an empty name is all zeros.
    const cJSON *sceneName = cJSON_GetObjectItem(w.get(), "sceneName");
    ASSERT_EQ(cJSON_GetArraySize(sceneName), kSceneCount);
    // Slot 0 holds the name set above; the other nine are empty and so encode as all-zero bytes.
    EXPECT_STREQ(cJSON_GetArrayItem(sceneName, 0)->valuestring, "QgBhAHMAcwAAAAAAAAAAAA==");
    for (int n = 1; n < kSceneCount; ++n)
        EXPECT_STREQ(cJSON_GetArrayItem(sceneName, n)->valuestring, "AAAAAAAAAAAAAAAAAAAAAA==");
}

// One small set printed exactly: reals widened from float32 and printed as
// cJSON does (15 significant digits, 17 when 15 do not read back), integral
// reals without a fraction.
TEST(ProfileDocument, SmallSceneProfileIsByteExact)
{
    ParameterSet set;
    // All eqSize values are 0 except output 0's, so the printed eqArray holds a single band.
    for (OutputChannel &ch : set.channels)
        ch.eqSize = 0;
    set.channels[0].eqSize = 1;
    set.channels[0].gain = -2.5f;
    set.channels[0].delay = 1.234f;
    set.bands[0][0] = EqBand{-2.5f, 0.7f, 1000, 1};
    // -60.0f is integral, so it prints without a fraction.
    set.channels[7].gain = -60.0f;

    std::ifstream in(KX_PROFILE_FIXTURES "/small.spf", std::ios::binary);
    ASSERT_TRUE(in) << KX_PROFILE_FIXTURES "/small.spf";
    std::stringstream fixture;
    fixture << in.rdbuf();
    // The fixture is itself cJSON's printing of its document.
    const JsonPtr json = Parse(fixture.str());
    ASSERT_TRUE(json);
    // The fixture is first checked against its own reprint, so a mismatch on the next line is the
    // writer's and not a stray byte in the file.
    ASSERT_EQ(Print(json.get()), fixture.str());
    EXPECT_EQ(*SceneProfileText(set), fixture.str());
}

TEST(SceneNames, Base64SlotsDecodeOnlyWhatFits)
{
    const struct {
        const char *text;
        std::u16string name;
    } cases[] = {
        {"QgBhAHMAcwAAAAAAAAAAAA==", u"Bass"},
        {"QgBhAHMAcwAAAAAAAAAAAA", u"Bass"},                  // unpadded last group
        {"AAAAAAAAAAAAAAAAAAAAAA==", u""},
        {"QQBCAEMARABFAEYARwBIAA==", u"ABCDEFGH"},            // 16 bytes, no terminator
        {"QQBCAEMARABFAEYARwBIAEkA", u""},                    // 18 bytes: more than a slot holds
        {"QgBh*HMAcwAAAAAAAAAAAA==", u""},                    // not Base64
        {"", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Input that is not Base64 or decodes to more than 16 bytes gives an empty name, as does
        // empty input.
        EXPECT_TRUE(Utf16FromSceneNameSlot(DecodeSceneNameSlot(c.text)) == c.name);
    }
    // Sixteen bytes encode as 24 characters, ending in two padding signs.
    EXPECT_EQ(EncodeBase64(SceneNameSlotFromUtf16(u"Bass")), "QgBhAHMAcwAAAAAAAAAAAA==");
    // At most 7 characters and the terminator.
    EXPECT_TRUE(Utf16FromSceneNameSlot(SceneNameSlotFromUtf16(u"ABCDEFGHIJ")) == u"ABCDEFG");
}

} // namespace
} // namespace kx::test
