/*
 * Builds the translated name of the setting a command carries from its type, subcommand and
 * payload bytes. DSP commands are matched by subcommand, and payload bytes give the outputs or
 * band, numbered from 1, with "?" where the payload is too short. A command with no name of its
 * own falls back to a generic token holding its type and subcommand.
 */
#include "control/setting_names.h"

#include "link/command_data.h"
#include "link/frame.h"
#include "ui/language_manager.h"

#include <initializer_list>

namespace kx {
namespace {

// "3" or "1–8": outputs as the panel numbers them, from 1.
QString Outputs(int first, int last)
{
    // A single output, or a range given backwards, shows only its first output: Outputs(2, 2)
    // gives "3", and Outputs(0, 7) gives "1–8".
    if (last <= first)
        return QString::number(first + 1);
    return QStringLiteral("%1–%2").arg(first + 1).arg(last + 1);
}

QString Token(const char *token) { return Tr(QString::fromLatin1(token)); }

// The token filled with the outputs of a range command: S, R, F, T first.
QString OfRange(const char *token, const std::vector<uint8_t> &d)
{
    // The output range sits at d[2] and d[3], so four bytes are needed: a payload of [x, x, 0, 7]
    // names outputs "1–8".
    return FormatToken(token, {d.size() < 4 ? QStringLiteral("?") : Outputs(d[2], d[3])});
}

// The output or band number at byte `at`, counted from 1; "?" when the
// payload is too short to hold it.
QString NumberAt(const std::vector<uint8_t> &d, size_t at)
{
    return d.size() > at ? QString::number(d[at] + 1) : QStringLiteral("?");
}

QString OfOutput(const char *token, const std::vector<uint8_t> &d, size_t at)
{
    return FormatToken(token, {NumberAt(d, at)});
}

QString Dsp(uint8_t id, const std::vector<uint8_t> &d)
{
    switch (id) {
    case dsp::SOURCE_SWITCH: return Token("${input_source}");
    case dsp::VOLUME: return Token("${main_volume}");
    case dsp::MUTE: return Token("${setting_main_mute}");
    case dsp::FILTER:
        // The filter kind at byte 3 picks the high-pass name, and a payload too short to hold it
        // is named as low-pass.
        return OfOutput(d.size() > 3 && d[3] == kHighPassFilter ? "${setting_out_hpf}" : "${setting_out_lpf}", d, 2);
    case dsp::EQ_CH:
        return FormatToken("${setting_out_band}", {NumberAt(d, 3), NumberAt(d, 2)});   // band, then output
    case dsp::DELAY_CH: return OfRange("${setting_out_delay}", d);
    case dsp::TRIM_CH: return OfRange("${setting_out_gain}", d);
    case dsp::MUTE_CH: return OfRange("${setting_out_mute}", d);
    case dsp::PHASE_CH: return OfRange("${setting_out_phase}", d);
    case dsp::MIX_CH: return OfRange("${setting_out_routing}", d);
    case dsp::CH_TYPE: return OfRange("${setting_out_role}", d);
    case dsp::EQ_BYPASS: return OfRange("${setting_out_bypass}", d);
    case dsp::CH_LINK: return Token("${setting_link}");
    case dsp::CH_LOCK: return Token("${setting_lock}");
    case dsp::EQ_RESET: {
        // S, R, count, then the outputs.
        QStringList outputs;
        // Stops at the count in d[2] or at the payload's end, whichever comes first: [x, x, 2, 0,
        // 4] lists "1, 5".
        for (size_t i = 3; d.size() > 2 && i < d.size() && i < 3 + size_t(d[2]); ++i)
            outputs << QString::number(d[i] + 1);
        return FormatToken("${setting_out_eq_reset}", {outputs.isEmpty() ? QStringLiteral("?") : outputs.join(", ")});
    }
    case dsp::INPUT_CH_PHASE: return Token("${setting_input_phase}");
    case dsp::INPUT_MIX_CH_TRIM:
        // S, R, input row, F, T.
        return FormatToken("${setting_out_mix_level}", {d.size() >= 5 ? Outputs(d[3], d[4]) : QStringLiteral("?")});
    case dsp::AMP_MUTE: return Token("${setting_amp}");
    case dsp::MEM_DATA: return Token("${setting_memory}");
    case dsp::REM_OUT: return Token("${setting_rem_out}");
    case dsp::CROSS_SOURCE_MIX: return Token("${setting_cross_mix}");
    case dsp::SPK_OHM: return Token("${setting_load}");
    case dsp::OUPUT_BRIDGE: return Token("${setting_bridge}");
    // An empty name makes SettingName use its generic fallback.
    default: return {};
    }
}

} // namespace

QString SettingName(const CommandRecord &command)
{
    QString name;
    if (command.type == CMD_DSP)
        name = Dsp(command.subcmd, command.payload);
    else if (command.type == CMD_MCU && command.subcmd == mcu::ACC)
        name = Token("${setting_acc}");
    // Used for any subcommand Dsp does not name and for any non-DSP command other than mcu::ACC:
    // type 3 with subcommand 9 shows "3/9" in the token.
    if (name.isEmpty())
        name = FormatToken("${setting_other}", {QStringLiteral("%1/%2").arg(command.type).arg(command.subcmd)});
    return name;
}

} // namespace kx
