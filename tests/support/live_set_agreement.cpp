/*
 * Checks whether the panel's live settings agree with the simulated amplifier's state by replaying
 * them onto a copy of that state. LiveSetCommands turns the live set into the commands that carry
 * its values, and LiveSetDifferences sends them to a FullResponder that starts from the
 * amplifier's state. It then compares the result with that state field by field. Fields that no
 * command carries keep the amplifier's values, so they cannot differ. Differences collects one
 * line per field that differs, scene names are compared when the options give the panel's names,
 * and Listed joins the lines into a message.
 */
#include "tests/support/live_set_agreement.h"

#include "control/edits/bridge_edits.h"
#include "control/edits/input_edits.h"
#include "control/edits/transfer_commands.h"
#include "model/input_sources.h"
#include "profiles/scene_name_codec.h"
#include "sim/full_responder.h"

#include <sstream>

namespace kx::test {
namespace {

// Every command that carries a value the panel keeps of the live settings.
std::vector<CommandData> LiveSetCommands(const ParameterSet &held, const edits::WireFormat &wire)
{
    // A switched-off band keeps its gain in the panel, and the amplifier
    // plays it flat: the panel sends it so.
    ParameterSet live = held;
    // These changes go to a copy, so the caller's held set stays as it is.
    for (int c = 0; c < kOutputCount; ++c)
        for (EqBand &b : live.Bands(c))
            if (!b.enable)
                b.eqGain = 0.0f;
    std::vector<CommandData> out;
    for (const edits::TransferCommand &t : edits::CurrentProfileCommands(live, wire))
        out.push_back(t.command);
    // For each source, one mix command carries the input masks of all outputs, followed by one
    // cross-source mix command per input row, up to kInputRows.
    for (int s = 0; s < kSourceCount; ++s) {
        std::array<uint16_t, kOutputCount> masks{};
        for (size_t c = 0; c < kOutputCount; ++c)
            masks[c] = uint16_t(live.inputs[size_t(s)][c]);
        out.push_back(cmd::DSP_MIX_CH(0, uint8_t(s), 0, kOutputCount - 1, masks, wire.mixFormat));
        for (int row = 0; row < std::min(InputChannelsOfSource(s), kInputRows); ++row)
            out.push_back(cmd::DSP_CROSS_SOURCE_MIX(0, uint8_t(s), uint8_t(row),
                                                    uint8_t(live.csmViceSource[size_t(s)][size_t(row)]),
                                                    uint8_t(live.csmViceCh[size_t(s)][size_t(row)]),
                                                    uint8_t(live.csmViceGain[size_t(s)][size_t(row)] +
                                                            kCrossMixGainOffset)));
    }
    out.push_back(edits::SourceSwitchCommand(live));
    out.push_back(cmd::Set_Acc(live.acc));
    out.push_back(cmd::DSP_AMP_MUTE(live.ampOn ? 0 : 1));
    out.push_back(cmd::DSP_REM_OUT(live.remote1On ? 1 : 0, live.remote2On ? 1 : 0));
    out.push_back(cmd::DSP_SPK_OHM(live.impedance ? 1 : 0));
    out.push_back(cmd::DSP_CH_LOCK(0, live.lockMode ? 1 : 0));
    out.push_back(edits::BridgeFlagsCommand(live));
    return out;
}

class Differences {
public:
    // Records a line only for a field that differs; the unary + makes one-byte fields print as
    // numbers instead of characters.
    template <typename T>
    void Field(const std::string &name, T panel, T amplifier)
    {
        if (panel == amplifier)
            return;
        std::ostringstream line;
        line << name << ": panel " << +panel << ", amplifier " << +amplifier;
        lines_.push_back(line.str());
    }
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    // Moves the lines out, leaving the collector empty.
    std::vector<std::string> Take() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

// Gives labels such as "out 3 mute" for Out(3, "mute").
std::string Out(size_t c, const char *what) { return "out " + std::to_string(c) + " " + what; }

} // namespace

std::vector<std::string> LiveSetDifferences(const ParameterSet &live, const sim::AmplifierState &amplifier,
                                            const AgreementOptions &options)
{
    Differences diff;
    sim::FullResponderConfig config;
    // The copy decodes the commands with the same wire format the panel used to build them.
    config.trimTwoByte = options.wire.trimTwoByte;
    config.mixFormat = options.wire.mixFormat;
    sim::FullResponder copy(config);
    sim::AmplifierState start = amplifier;
    start.scenes[0].link = uint8_t(live.linkMode ? 1 : 0);  // a link command would also copy the pairs
    copy.Replace(start);
    for (const CommandData &c : LiveSetCommands(live, options.wire)) {
        // A command that cannot be built is reported as a difference and not applied.
        if (!c.valid) {
            diff.Add(std::string("the panel's ") + c.name + " cannot be sent at all");
            continue;
        }
        // The payload is the subcommand, the operation type, then the command's first length data
        // bytes; the responder's reply is not needed.
        std::vector<uint8_t> payload{c.subcmd, c.optype};
        payload.insert(payload.end(), c.data.begin(), c.data.begin() + long(c.length));
        (void)copy.Respond(c.type, payload.data(), payload.size());
    }
    // The state the amplifier would hold if it had received every value the panel keeps.
    const sim::AmplifierState panel = copy.Snapshot();

    const sim::DeviceSettings &pd = panel.device, &ad = amplifier.device;
    diff.Field("sourceCode", pd.sourceCode, ad.sourceCode);
    diff.Field("volume", pd.volume, ad.volume);
    diff.Field("mute", pd.mute, ad.mute);
    diff.Field("ampMute", pd.ampMute, ad.ampMute);
    diff.Field("remOut1", pd.remOut1, ad.remOut1);
    diff.Field("remOut2", pd.remOut2, ad.remOut2);
    diff.Field("spkOhm", pd.spkOhm, ad.spkOhm);
    diff.Field("acc", pd.acc, ad.acc);

    // Only scene 0, the one in use, is compared.
    const sim::SceneSettings &ps = panel.scenes[0], &as = amplifier.scenes[0];
    for (size_t c = 0; c < kOutputCount; ++c) {
        const sim::SimOutput &po = ps.outputs[c], &ao = as.outputs[c];
        diff.Field(Out(c, "role"), po.role, ao.role);
        diff.Field(Out(c, "trim100"), po.trim100, ao.trim100);
        diff.Field(Out(c, "delayUs"), po.delayUs, ao.delayUs);
        diff.Field(Out(c, "mute"), po.mute, ao.mute);
        diff.Field(Out(c, "phase"), po.phase, ao.phase);
        diff.Field(Out(c, "eqBypass"), po.eqBypass, ao.eqBypass);
        for (const auto &[name, pf, af] : {std::tuple{"hp", po.hp, ao.hp}, std::tuple{"lp", po.lp, ao.lp}}) {
            diff.Field(Out(c, name) + ".type", pf.type, af.type);
            diff.Field(Out(c, name) + ".freq", pf.freq, af.freq);
            diff.Field(Out(c, name) + ".slope", pf.slope, af.slope);
        }
        // Bands are compared only up to the output's band count in the panel, clamped to 0 through
        // sim::kBands, so the slots beyond it are ignored.
        for (size_t b = 0; b < size_t(std::clamp(live.BandCount(int(c)), 0, sim::kBands)); ++b) {
            const std::string band = Out(c, "band ") + std::to_string(b);
            diff.Field(band + " freq", po.bands[b].freq, ao.bands[b].freq);
            diff.Field(band + " q100", po.bands[b].q100, ao.bands[b].q100);
            diff.Field(band + " gain10", po.bands[b].gain10, ao.bands[b].gain10);
        }
    }
    diff.Field("link", ps.link, as.link);
    diff.Field("lock", ps.lock, as.lock);
    for (size_t s = 0; s < kSourceCount; ++s) {
        const std::string source = "source " + std::to_string(s);
        for (size_t c = 0; c < kOutputCount; ++c)
            diff.Field(source + " out " + std::to_string(c) + " routing", ps.routing[s][c], as.routing[s][c]);
        // Rows are limited exactly as in LiveSetCommands, so only the rows that were sent are
        // compared.
        for (size_t row = 0; row < size_t(std::min(InputChannelsOfSource(int(s)), kInputRows)); ++row) {
            const std::string input = source + " row " + std::to_string(row);
            for (size_t c = 0; c < kOutputCount; ++c)
                diff.Field(input + " out " + std::to_string(c) + " mixLevel", ps.mixLevel[s][row][c],
                           as.mixLevel[s][row][c]);
            const sim::SimCrossMix &pm = ps.crossMix[s][row], &am = as.crossMix[s][row];
            diff.Field(input + " crossMix.viceSource", pm.viceSource, am.viceSource);
            diff.Field(input + " crossMix.viceChannel", pm.viceChannel, am.viceChannel);
            diff.Field(input + " crossMix.viceGain", pm.viceGain, am.viceGain);
        }
    }
    for (size_t p = 0; p < kBridgePairs; ++p)
        diff.Field("bridge " + std::to_string(p), ps.bridges[p], as.bridges[p]);

    if (options.names) {
        for (size_t n = 0; n < size_t(kSceneCount); ++n) {
            // The amplifier's stored name is decoded with the options' code page into a slot and
            // compared with the slot the panel shows; in the report, non-ASCII characters print as
            // '?' and scenes are numbered from 1.
            const profiles::SceneNameSlot held = profiles::SlotFromDeviceName(amplifier.names[n], options.codePage);
            const profiles::SceneNameSlot &shown = (*options.names)[n];
            if (held == shown)
                continue;
            const auto text = [](const profiles::SceneNameSlot &slot) {
                const std::u16string name = profiles::Utf16FromSceneNameSlot(slot);
                std::string ascii;
                for (char16_t ch : name)
                    ascii += ch < 0x80 ? char(ch) : '?';
                return "\"" + ascii + "\"";
            };
            diff.Add("scene " + std::to_string(n + 1) + " name: panel " + text(shown) + ", amplifier " + text(held));
        }
    }
    return diff.Take();
}

std::string Listed(const std::vector<std::string> &differences)
{
    // Two lines give "2 field(s) differ:", followed by each line indented on a new line.
    std::string out = std::to_string(differences.size()) + " field(s) differ:";
    for (const std::string &line : differences)
        out += "\n  " + line;
    return out;
}

} // namespace kx::test
