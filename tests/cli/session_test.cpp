// Every subcommand against the simulated amplifier, in this process: what
// it prints, what the amplifier holds afterwards, and the status and line
// of each kind of failure.
#include "cli/session.h"
#include "control/equalizer_manager.h"
#include "platform/core/device_change.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"
#include "tests/connection/panel_fixture.h"

#include <QTemporaryDir>
#include <cjson/cJSON.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace kx::cli {
namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// An amplifier unlike the factory in the live set and in every stored
// scene; every scene is stored and named, scene 10 last (as a whole
// configuration leaves it).
sim::AmplifierState Varied()
{
    // Index 0 of scenes is the live set, and indexes 1 to 10 are the stored scenes.
    sim::AmplifierState st = sim::AmplifierState::Defaults();
    st.device.volume = -12;
    st.device.validScenes = 0x3FF;
    st.device.currentScene = 10;
    // For n = 7, trim100 is 950 (gain -9.5), band 3 is at 507 Hz, and output 6 is muted because n
    // is odd. These are the values the dump test expects in sceneArray[6].
    for (int n = 0; n <= kSceneCount; ++n) {
        sim::SceneSettings &s = st.scenes[size_t(n)];
        s.outputs[2].trim100 = uint16_t(100 * n + 250);  // -(n + 2.5) dB
        // For the live set (n = 0) this is 250 µs, which the dump shows as delay=0.25.
        s.outputs[5].delayUs = uint32_t(1000 * n + 250);
        s.outputs[1].bands[3].freq = uint16_t(500 + n);
        s.outputs[6].mute = n % 2;
        s.routing[0][3] = uint16_t(n % 4);
        if (n > 0) {
            const std::string name = "Set " + std::to_string(n);
            // Scene n's name goes in slot n - 1. Zero-filling it first leaves the bytes after the
            // name as terminators.
            st.names[size_t(n - 1)].fill(0);
            std::copy(name.begin(), name.end(), st.names[size_t(n - 1)].begin());
        }
    }
    return st;
}

// Paths where the two documents differ, with both values.
void Differences(const cJSON *a, const cJSON *b, const std::string &path, std::vector<std::string> &out)
{
    if (cJSON_IsObject(a) || cJSON_IsArray(a)) {
        // Masking with 0xFF keeps the type bits and drops cJSON's reference and constant-string
        // flags. A shape mismatch stops the descent, since the children could not be paired.
        if (cJSON_GetArraySize(a) != cJSON_GetArraySize(b) || (a->type & 0xFF) != (b->type & 0xFF)) {
            out.push_back(path + ": shape");
            return;
        }
        const cJSON *y = b->child;
        int i = 0;
        // The sizes are equal here, so y runs out at the same time as x.
        for (const cJSON *x = a->child; x; x = x->next, y = y->next, ++i)
            Differences(x, y, x->string ? path + "." + x->string : path + "[" + std::to_string(i) + "]", out);
        return;
    }
    if (!cJSON_Compare(a, b, true)) {
        JsonPtr one(cJSON_Duplicate(a, false), cJSON_Delete);
        // Both printed strings are allocated by cJSON and freed with cJSON_free.
        char *x = cJSON_PrintUnformatted(a), *y = cJSON_PrintUnformatted(b);
        out.push_back(path + ": " + x + " != " + y);
        cJSON_free(x);
        cJSON_free(y);
    }
}

std::vector<std::string> Differences(const std::string &a, const std::string &b)
{
    JsonPtr x(cJSON_Parse(a.c_str()), cJSON_Delete), y(cJSON_Parse(b.c_str()), cJSON_Delete);
    std::vector<std::string> out;
    if (!x || !y)
        return {"not JSON"};
    Differences(x.get(), y.get(), "", out);
    return out;
}

class Cli : public ::testing::Test {
public:  // the failure table's set-ups reach in
    void SetUp() override
    {
        test::LoadPanelSkin();
        // Every call builds a fresh responder and amplifier, which is why the failure table calls
        // SetUp again for each row.
        responder = std::make_shared<sim::FullResponder>();
        amp = sim::SimulatedAmplifier::Create(responder);
        // Faults take effect only through SetFaults, so a change to faults must be applied again.
        amp->SetFaults(faults);
    }

    // A request that fails to parse fails the test and returns Usage. Otherwise it runs in this
    // process against the simulated amplifier, with no settle delays and with every timeout capped
    // at 300 ms, so that the failure rows end quickly.
    ExitStatus Run(const std::vector<std::string> &args)
    {
        // Both streams are cleared so that LastLine and the output checks see only this run.
        out.str({});
        err.str({});
        const ParsedRequest parsed = ParseRequest(args);
        EXPECT_TRUE(parsed.request) << parsed.error;
        if (!parsed.request)
            return ExitStatus::Usage;
        LinkOptions link;
        link.deviceFactory = amp->Factory();
        link.timeoutPolicy = [](int ms) { return std::min(ms, 300); };
        SessionOptions options;
        options.readSettleMs = 0;
        options.wholeSettleMs = 0;
        options.sceneCodePage = "GBK";
        // The notices the simulated amplifier raises, as the program wires them.
        options.watchPlugs = [this](WindowHandle window) {
            // A window gets a listener that posts a device-change notice with the amplifier's IDs.
            // kNoWindow installs an empty listener instead.
            amp->SetPlugListener(window == kNoWindow ? sim::SimulatedAmplifier::PlugListener() : [window](bool plugged) {
                PostDeviceChange(window, plugged, kAmplifierVendorId, kAmplifierProductId, "/dev/hidraw-test");
            });
        };
        return RunRequest(*parsed.request, std::move(link), out, err, options);
    }
    // Returns the last line of err without its trailing newline. With no newline, rfind gives
    // npos, npos + 1 wraps to 0, and the whole text is returned.
    std::string LastLine() const
    {
        std::string text = err.str();
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }
    std::string Path(const char *name) const { return dir.filePath(name).toStdString(); }

    sim::SimFaults faults{0, 0};  // no USB latency
    std::shared_ptr<sim::FullResponder> responder;
    std::shared_ptr<sim::SimulatedAmplifier> amp;
    std::ostringstream out, err;
    QTemporaryDir dir;
};

TEST_F(Cli, DumpPrintsWhatTheAmplifierHolds)
{
    responder->Replace(Varied());
    // From Varied: live channel 2 has trim 250, shown as gain -2.5. Scene 7 is sceneArray[6] with
    // the name "Set 7", gain -9.5 and band freq 507.
    ASSERT_EQ(Run({"dump", "--scenes"}), ExitStatus::Ok) << err.str();
    const std::string text = out.str();
    for (const char *line : {
             "\nmainVolume = -12\n",
             "\ncurrentProfile.channels[2]: eqSize=31 gain=-2.5 mute=0 ",
             "\ncurrentProfile.channels[5]: eqSize=31 gain=0 mute=0 delay=0.25 ",
             "\ncurrentProfile.channels[1].eqArray[3]: freq=500 ",
             "\nsceneNames[6] = \"Set 7\"\n",
             "\nsceneArray[6].channels[2]: eqSize=31 gain=-9.5 ",
             "\nsceneArray[6].channels[6]: eqSize=31 gain=0 mute=1 ",
             "\nsceneArray[6].channels[1].eqArray[3]: freq=507 ",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // A successful dump writes no message line with the program prefix to err.
    EXPECT_EQ(err.str().find("kx-dsp-audio:"), std::string::npos) << err.str();
}

TEST_F(Cli, SavingThenLoadingAWholeConfigurationLeavesTheAmplifierAsItWas)
{
    const sim::AmplifierState before = Varied();
    responder->Replace(before);
    const std::string file = Path("all.wpf");
    ASSERT_EQ(Run({"save", file}), ExitStatus::Ok) << err.str();
    // Success is reported as the last line of err.
    EXPECT_EQ(LastLine(), "kx-dsp-audio: The file was saved.");

    // Changed in the live set, a stored scene and a name: the file puts them back.
    sim::AmplifierState changed = before;
    changed.device.volume = 0;
    changed.scenes[0].outputs[1].bands[3].freq = 1000;
    changed.scenes[4].outputs[2].trim100 = 0;
    changed.scenes[9].outputs[6].mute = 0;
    // Clears the name of scene 2.
    changed.names[1].fill(0);
    responder->Replace(changed);
    ASSERT_EQ(Run({"load", file}), ExitStatus::Ok) << err.str();
    // After the load, the whole amplifier state must equal the saved one. Each differing path is
    // listed so that a failure names it.
    EXPECT_EQ(Differences(before.ToJson(), responder->Snapshot().ToJson()), std::vector<std::string>{});
}

TEST_F(Cli, RecallMakesAStoredSceneLive)
{
    const sim::AmplifierState before = Varied();
    responder->Replace(before);
    // The Varied state starts at scene 10, so a current scene of 3 afterwards shows that the
    // recall took effect.
    ASSERT_EQ(Run({"recall", "3"}), ExitStatus::Ok) << err.str();
    const sim::AmplifierState after = responder->Snapshot();
    EXPECT_EQ(after.device.currentScene, 3);
    JsonPtr doc(cJSON_Parse(after.ToJson().c_str()), cJSON_Delete);
    const cJSON *scenes = cJSON_GetObjectItemCaseSensitive(doc.get(), "scenes");
    std::vector<std::string> diff;
    // The live set (index 0) must now match stored scene 3 entry by entry.
    Differences(cJSON_GetArrayItem(scenes, 0), cJSON_GetArrayItem(scenes, 3), "live vs scene 3", diff);
    EXPECT_EQ(diff, std::vector<std::string>{});
}

TEST_F(Cli, StoreNamesTheSceneOrKeepsItsName)
{
    responder->Replace(Varied());
    // Store 4 names slot index 3 "Bass". Store 5 with no name keeps the existing "Set 5". Both
    // copy the live settings into the scene.
    ASSERT_EQ(Run({"store", "4", "Bass"}), ExitStatus::Ok) << err.str();
    EXPECT_EQ(LastLine(), "kx-dsp-audio: The scene was stored in the amplifier.");
    ASSERT_EQ(Run({"store", "5"}), ExitStatus::Ok) << err.str();
    const sim::AmplifierState st = responder->Snapshot();
    // Names are zero-padded byte arrays, so they read as C strings.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(st.names[3].data())), "Bass");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(st.names[4].data())), "Set 5");
    // scenes[4] is stored scene 4, because index 0 is the live set.
    EXPECT_EQ(st.scenes[4].outputs[2].trim100, st.scenes[0].outputs[2].trim100);
    EXPECT_EQ(st.scenes[5].outputs[2].trim100, st.scenes[0].outputs[2].trim100);
}

TEST_F(Cli, EachFailureHasItsStatusAndOneLine)
{
    // These files feed the bad-file rows: a profile for another model and a document that does not
    // parse.
    std::ofstream(Path("other.spf")) << R"({"model":93})";
    std::ofstream(Path("broken.wpf")) << "{";
    // Enough writes for the connection's read, then the amplifier goes.
    const int readWrites = 2 + EqualizerManager::InitialReadRequests({31, 31, 31, 31, 31, 31, 31, 31});
    // Each row has a set-up that breaks one thing, the arguments, the expected status and a
    // fragment that the last err line must contain.
    const struct {
        const char *name;
        std::function<void(Cli &)> setUp;
        std::vector<std::string> args;
        ExitStatus status;
        const char *line;
    } cases[] = {
        {"unplugged", [](Cli &t) { t.amp->Unplug(); }, {"dump"}, ExitStatus::NoAmplifier,
         "Could not connect to the amplifier."},
        {"silent", [](Cli &t) { t.faults.dropReplies = 1 << 20; }, {"dump"}, ExitStatus::NoAmplifier,
         "Could not connect to the amplifier."},
        {"no permission", [](Cli &t) { t.faults.denyPermission = true; }, {"dump"}, ExitStatus::NoPermission,
         "The amplifier is connected, but this user may not open it."},
        {"model 91", [](Cli &t) { t.responder->SetModel(91); }, {"dump"}, ExitStatus::WrongModel,
         "This amplifier model is not supported. Model: 91"},
        {"update mode", [](Cli &t) { t.responder->SetRefuseHandshake(true); }, {"recall", "2"},
         ExitStatus::UpdateMode, "The amplifier is in firmware update mode."},
        {"missing file", {}, {"load", "missing.spf"}, ExitStatus::BadFile, "The file could not be opened."},
        {"no profile", {}, {"load", "broken.wpf"}, ExitStatus::BadFile, "The file is not a valid settings file."},
        {"other model's file", {}, {"load", "other.spf"}, ExitStatus::BadFile,
         "This file was made for another amplifier model."},
        {"no folder", {}, {"save", "no/such/folder.spf"}, ExitStatus::BadFile, "The file could not be written."},
        {"unplugged while sending", [=](Cli &t) { t.faults.unplugAfterWrites = readWrites + 20; },
         {"load", "saved.spf"}, ExitStatus::TransferFailed, "was not sent completely: the amplifier went away"},
        {"name in use", {}, {"store", "2", "Set 7"}, ExitStatus::Usage,
         "The name \"Set 7\" is already used by scene 7"},
        {"name too long", {}, {"store", "2", "Eight ch"}, ExitStatus::Usage, "longer than 7 characters"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows unplug or reconfigure the amplifier, so each row starts from a fresh one.
        SetUp();
        responder->Replace(Varied());
        // Every row first saves a valid profile. The "unplugged while sending" row loads that
        // file.
        ASSERT_EQ(Run({"save", Path("saved.spf")}), ExitStatus::Ok);
        if (c.setUp)
            c.setUp(*this);
        amp->SetFaults(faults);
        std::vector<std::string> args = c.args;
        // File arguments become paths in the temporary folder; recall and store take scene numbers
        // instead. "no/such/folder.spf" thus names a folder that does not exist.
        if (args.size() == 2 && args[0] != "recall" && args[0] != "store")
            args[1] = Path(args[1].c_str());
        EXPECT_EQ(Run(args), c.status) << err.str();
        EXPECT_EQ(LastLine().rfind("kx-dsp-audio: ", 0), 0u) << err.str();
        EXPECT_NE(LastLine().find(c.line), std::string::npos) << err.str();
        // Clears the faults so that the next SetUp starts without any.
        faults = {0, 0};
    }
}

} // namespace
} // namespace kx::cli
