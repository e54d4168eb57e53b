// Writes the seed corpora of the fuzz targets into <dir>/<target>/.
//
// Seeds are what the formats' own writers make (the simulated amplifier's
// replies, state file and profile documents as the panel saves them), the
// archives the update tests build, the skin test layouts, and every file
// kept under a fixtures folder of the tests for that target.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "link/command_data.h"
#include "model/parameter_set.h"
#include "profiles/profile_writer.h"
#include "profiles/scene_names.h"
#include "sim/amplifier_state.h"
#include "sim/full_responder.h"
#include "tests/update/fw_fixture.h"

namespace fs = std::filesystem;

namespace {

// Root folder of the corpora, taken from main's one argument; every Seed call builds its path from
// it.
fs::path g_out;
// Counts the files written so main can report the total at the end.
int g_written = 0;

// Writes one seed file at <root>/<target>/<name>, creating folders as needed and replacing any
// earlier file of that name, so running the tool again gives the same corpus. A failed write stops
// the tool with status 1 rather than leaving a corpus that quietly lacks files.
void Seed(const std::string &target, const std::string &name, const std::string &bytes)
{
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "seeds: %s/%s not written\n", target.c_str(), name.c_str());
        std::exit(1);
    }
    ++g_written;
}

std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of tests/<folder> whose name ends in one of `endings`.
void SeedFixtures(const std::string &target, const std::string &folder, std::initializer_list<const char *> endings)
{
    // A missing fixtures folder just adds no seeds; the error_code form keeps is_directory from
    // throwing.
    const fs::path dir = fs::path(KX_TESTS_DIR) / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        // Suffix test: for "reply.bin" and ".bin" the name is 9 long, so its last 4 characters,
        // from offset 5, are compared with the ending.
        const std::string name = e.path().filename().string();
        for (const char *ending : endings)
            if (name.size() >= std::string(ending).size() &&
                name.compare(name.size() - std::string(ending).size(), std::string::npos, ending) == 0) {
                // The path below the folder is flattened with '_' so nested fixtures land side by
                // side, e.g. "v2/ok.bin" becomes "fixture-v2_ok.bin".
                std::string flat = fs::relative(e.path(), dir).generic_string();
                std::replace(flat.begin(), flat.end(), '/', '_');
                Seed(target, "fixture-" + flat, ReadFile(e.path()));
            }
    }
}

// --- replies ------------------------------------------------------------------

// [format][n][n sizes][stream], as the replies target reads it.
std::string ReplySeed(uint8_t format, const std::vector<uint8_t> &sizes, const std::string &stream)
{
    // Example: format 0x21 with sizes {5} gives the bytes 0x21, 0x01, 0x05 and then the stream; an
    // empty size list gives just 0x21, 0x00 before it.
    std::string seed;
    seed.push_back(char(format));
    seed.push_back(char(sizes.size()));
    seed.append(sizes.begin(), sizes.end());
    return seed + stream;
}

// Rebuilds the request payload the responder takes (subcommand, operation, then the first `length`
// DATA bytes) and joins every frame it answers with into one byte stream.
std::string Answer(kx::sim::FullResponder &amp, const kx::CommandData &c)
{
    std::vector<uint8_t> payload = {c.subcmd, c.optype};
    payload.insert(payload.end(), c.data.begin(), c.data.begin() + long(c.length));
    std::string stream;
    for (const kx::sim::FrameBytes &frame : amp.Respond(c.type, payload.data(), payload.size()))
        stream.append(frame.begin(), frame.end());
    return stream;
}

void ReplySeeds()
{
    using namespace kx::cmd;
    // Each pair gives the seed's file name and the command whose reply becomes its stream.
    const std::vector<std::pair<const char *, kx::CommandData>> queries = {
        {"handshake", Hand_Connect()},
        {"source", Get_Source()},
        {"volume", Get_Volume()},
        {"sub_volume", Get_SubVolume()},
        {"mute", Get_Mute()},
        {"filter", Get_Filter(0, 0, 0, 5)},
        {"eq", Get_EQ(0, 0, 1, 0, 7)},
        {"delay", Get_Delay(0, 0, 0, 7)},
        {"trim", Get_Trim(0, 0, 0, 7)},
        {"mute_ch", Get_Mute_Ch(0, 0, 0, 7)},
        {"phase", Get_Phase(0, 0, 0, 7)},
        {"mix", Get_Mix_Ch(0, 2, 0, 7)},
        {"roles", Get_CH_Type(0, 0, 0, 7)},
        {"link", Get_CH_Link(0)},
        {"lock", Get_CH_Lock(0)},
        {"eq_bypass", Get_PEQ_Bypass(0, 0, 0, 7)},
        {"input_trim", Get_Input_Mix_CH_Trim(0, 0, 1, 0, 7)},
        {"solo", Get_Ch_Solo(0, 0, 0, 7)},
        {"speaker_config", Get_Spk_Config()},
        {"amp_mute", Get_Amp_Mute()},
        {"memory", Get_Mem_Data(0x1234)},
        {"remote", Get_Rem_Out()},
        {"cross_mix", Get_Cross_Source_Mix(0, 1, 2)},
        {"ohm", Get_Spk_Ohm()},
        {"bridge", Get_Output_Bridge(0, 0, 4)},
        {"scene_name", Get_Scene_Name(1)},
        {"scene_id", Get_Scene_Id()},
        {"valid_scenes", Get_Valid_Scenes()},
        {"acc", Get_Acc()},
        {"save_scene", SaveScene(1, 1)},
        {"delete_scene", DeleteScene(1)},
        {"volume_write", DSP_VOLUME(-3)},
    };
    // 0x01 | (8 << 2) is 0x21.
    constexpr uint8_t kFormat = 0x01 | (8 << 2);  // two-byte trims, narrow masks, 8 outputs
    // One responder answers all queries, in list order.
    kx::sim::FullResponder amp;
    std::string all;
    for (const auto &[name, command] : queries) {
        const std::string stream = Answer(amp, command);
        // Each reply is seeded alone with an empty size list, and also appended to `all` for the
        // combined seeds.
        Seed("fuzz_replies", name, ReplySeed(kFormat, {}, stream));
        all += stream;
    }
    // The initial read in one go, in full reports and cut small.
    Seed("fuzz_replies", "all", ReplySeed(kFormat, {}, all));
    // The five sizes 1, 7, 0, 64 and 3 go into the header's size list; the stream is the same as
    // in "all".
    Seed("fuzz_replies", "all_cut", ReplySeed(kFormat, {1, 7, 0, 64, 3}, all));
    // Noise between frames, a frame with a bad checksum, a frame cut short.
    const std::string volume = Answer(amp, Get_Volume());
    std::string damaged = volume;
    // XOR with the nonzero 0x5A always changes the last byte, so this copy no longer matches the
    // reply the responder gave.
    damaged.back() = char(damaged.back() ^ 0x5A);
    // Stream order: noise bytes, the damaged reply, two more noise bytes, the first six bytes of a
    // good reply, then a whole good reply; the size list holds one size, 5.
    Seed("fuzz_replies", "noisy", ReplySeed(kFormat, {5}, "\x13\xAA\x01\x55" + damaged + "\xAA\xAA" + volume.substr(0, 6) + volume));

    kx::sim::FullResponderConfig wide;
    // This responder runs with mix format 9 and one-byte trims, and its seed's format byte is 0x22
    // rather than kFormat's 0x21.
    wide.mixFormat = 9;
    wide.trimTwoByte = false;
    kx::sim::FullResponder wideAmp(wide);
    Seed("fuzz_replies", "mix_wide", ReplySeed(0x02 | (8 << 2), {}, Answer(wideAmp, Get_Mix_Ch(0, 2, 0, 7)) +
                                                                      Answer(wideAmp, Get_Trim(0, 0, 0, 7))));
    kx::sim::FullResponderConfig refusing;
    refusing.refuseHandshake = true;
    kx::sim::FullResponder refusingAmp(refusing);
    // A responder set to refuse the handshake gives the seed for a refused connect.
    Seed("fuzz_replies", "refused", ReplySeed(kFormat, {}, Answer(refusingAmp, Hand_Connect())));
    SeedFixtures("fuzz_replies", "link/fixtures", {".bin"});
}

// --- state file ---------------------------------------------------------------

void StateSeeds()
{
    // factory.json is written from the defaults before any field changes; the edits after it touch
    // names, device values, memory and one scene, so stored.json differs from it in each of these
    // parts.
    kx::sim::AmplifierState state = kx::sim::AmplifierState::Defaults();
    Seed("fuzz_sim_state", "factory.json", state.ToJson());
    state.names[0] = {'A', 0, 'b', 0, 0, 0};
    state.device.validScenes = 1;
    state.device.volume = -60;
    state.memory[0x40] = 0xDEADBEEF;
    state.scenes[1].outputs[3].delayUs = 15000;
    state.scenes[1].bridges[2] = 1;
    Seed("fuzz_sim_state", "stored.json", state.ToJson());
    Seed("fuzz_sim_state", "unknown_version.json", R"({"version":2})");
    SeedFixtures("fuzz_sim_state", "sim/fixtures", {".json"});
}

// --- profiles -----------------------------------------------------------------

void ProfileSeeds()
{
    kx::ParameterSet live;
    // value_or("") keeps the tool going if a set does not save; that seed file is then empty.
    Seed("fuzz_scene_profile", "default.spf", kx::profiles::SceneProfileText(live).value_or(""));
    // edited.spf differs from the defaults in one channel's band count, gain and delay, one output
    // link and one cross-source gain.
    live.channels[2].eqSize = 3;
    live.channels[2].gain = -7.5f;
    live.channels[2].delay = 0.021f;
    live.linkOutputs[0] = 1;
    live.csmViceGain[1][1] = -32;
    Seed("fuzz_scene_profile", "edited.spf", kx::profiles::SceneProfileText(live).value_or(""));
    SeedFixtures("fuzz_scene_profile", "profiles/fixtures", {".spf"});

    // Whole configurations with few bands in use are far shorter to mutate.
    std::array<kx::ParameterSet, kx::kSceneCount> scenes;
    // Scenes are numbered 1 to kSceneCount, as the whole-configuration fuzz target numbers its own
    // sets before loading.
    for (size_t n = 0; n < scenes.size(); ++n)
        scenes[n].scene = uint8_t(n + 1);
    kx::profiles::SceneNameSlots names{};
    names[0] = kx::profiles::SceneNameSlotFromUtf16(u"Road");
    // default.wpf carries the edited live set from above, default scene sets and one scene name,
    // "Road", in slot 0.
    Seed("fuzz_whole_config", "default.wpf", kx::profiles::WholeConfigText(live, scenes, names).value_or(""));
    // Only the live set is in this list; the scenes are cleared in the next loop, so no set in
    // no_bands.wpf has a band in use.
    for (kx::ParameterSet *set : {&live}) {
        for (kx::OutputChannel &ch : set->channels)
            ch.eqSize = 0;
    }
    for (kx::ParameterSet &set : scenes)
        for (kx::OutputChannel &ch : set.channels)
            ch.eqSize = 0;
    Seed("fuzz_whole_config", "no_bands.wpf", kx::profiles::WholeConfigText(live, scenes, names).value_or(""));
    SeedFixtures("fuzz_whole_config", "profiles/fixtures", {".wpf"});
}

// --- archives -----------------------------------------------------------------

void ArchiveSeeds()
{
    using kx::test::ArchiveEntry;
    Seed("fuzz_firmware_archive", "release.zip", kx::test::ZipBytes(kx::test::ReleaseEntries(), KX_FW_PASSWORD));
    Seed("fuzz_firmware_archive", "tool.zip",
         kx::test::ZipBytes({{"download.bat", "#!/bin/sh\necho done\n", true}}, KX_FW_PASSWORD));
    // Names a careful extraction must flatten or skip.
    const std::vector<ArchiveEntry> odd = {
        {"sub/APP.BIN", "a"}, {"..\\cs4953.fw", "b"}, {"folder/", ""}, {"/abs/..", "c"}, {"x", std::string(300, 'x')}};
    Seed("fuzz_firmware_archive", "odd_names.zip", kx::test::ZipBytes(odd, KX_FW_PASSWORD));
    // The same entries under an empty password and under one other than KX_FW_PASSWORD.
    Seed("fuzz_firmware_archive", "plain.zip", kx::test::ZipBytes(odd, ""));
    Seed("fuzz_firmware_archive", "wrong_password.zip", kx::test::ZipBytes(odd, "another"));
    SeedFixtures("fuzz_firmware_archive", "update/fixtures", {".zip", ".bin"});

    // The test skin's layouts and texts.
    std::vector<ArchiveEntry> skin;
    // Every file under tests/ui/fixtures becomes an entry named by its path relative to that
    // folder with '/' separators, e.g. "xml/res.xml".
    const fs::path fixtures = fs::path(KX_TESTS_DIR) / "ui/fixtures";
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(fixtures))
        if (e.is_regular_file())
            skin.push_back({fs::relative(e.path(), fixtures).generic_string(), ReadFile(e.path())});
    Seed("fuzz_skin_archive", "test_skin.zip", kx::test::ZipBytes(skin, KX_SKIN_PASSWORD));
    std::vector<ArchiveEntry> index;
    // index_only.zip and plain.zip hold only these two entries; if the fixtures lack one, it is
    // simply absent.
    for (const ArchiveEntry &e : skin)
        if (e.name == "xml/res.xml" || e.name == "xml/msg.ui")
            index.push_back(e);
    Seed("fuzz_skin_archive", "index_only.zip", kx::test::ZipBytes(index, KX_SKIN_PASSWORD));
    Seed("fuzz_skin_archive", "plain.zip", kx::test::ZipBytes(index, ""));
    SeedFixtures("fuzz_skin_archive", "update/fixtures", {".zip"});
}

// --- typed text ---------------------------------------------------------------

void TextSeeds()
{
    using namespace std::string_literals;
    // std::string literals keep the embedded zero bytes, which TextFields turns into field breaks:
    // "1k5\0" "0.7\0" "-2.5" becomes the three fields "1k5", "0.7" and "-2.5". A plain const char
    // * would stop at the first zero.
    int n = 0;
    for (const std::string &s : {"1k5\0"s "0.7\0"s "-2.5"s, "12k5\0"s "9\0"s "18"s, "2k"s, "1.5k\0"s "0.5"s,
                                 "20000\0"s "abc\0"s "1e39"s, "K5"s, "99999999999k9\0"s "nan\0"s "-inf"s,
                                 " +20\0"s "0x1p3\0"s "-0"s})
        Seed("fuzz_frequency_text", "text" + std::to_string(n++), s);
    n = 0;
    // Single-field seeds, so plain C strings suffice; files are named text0, text1 and so on,
    // counting anew for each target.
    for (const char *s : {"0x1F", "017", "4294967296", "-1", "0XFFFFFFFF", "123abc", "0", "09", "-2147483648",
                          "99999999999999999999"})
        Seed("fuzz_number_entry", "text" + std::to_string(n++), s);
    n = 0;
    // Three fields each, in the order the typed-number target reads them: gain, delay, then main
    // volume.
    for (const std::string &s : {"-3.5\0"s "1.234\0"s "-5"s, "off\0"s "519\0"s "6"s, "1e309\0"s "204\0"s "61"s,
                                 "nan\0"s "inf\0"s "-2147483649"s, "-0\0"s "0x10\0"s "+7 dB"s})
        Seed("fuzz_typed_number", "text" + std::to_string(n++), s);
}

} // namespace

// Takes exactly one argument, the corpus root, and otherwise prints usage and returns 2; g_out
// must be set before the seed functions run.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_out = argv[1];
    ReplySeeds();
    StateSeeds();
    ProfileSeeds();
    ArchiveSeeds();
    TextSeeds();
    std::printf("seeds: %d files in %s\n", g_written, g_out.c_str());
    return 0;
}
