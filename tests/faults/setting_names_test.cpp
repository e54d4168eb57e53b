// The words a lost edit is reported in: the setting, and which output (and
// band) it belongs to, counted from 1 as the panel shows them.
#include "control/setting_names.h"
#include "link/command_data.h"
#include "tests/connection/panel_fixture.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Keeps only the first `length` bytes of the command's data buffer, so the record SettingName
// receives holds the payload alone and not the rest of the buffer.
CommandRecord Record(const CommandData &c)
{
    return {c.type, c.subcmd, c.optype, std::vector<uint8_t>(c.data.begin(), c.data.begin() + long(c.length))};
}

TEST(SettingName, NamesTheSettingAndItsOutputsInWords)
{
    test::LoadPanelSkin();
    // All eight attenuations are zero, because only the outputs a command covers are named.
    // `{attenuation, 1}` covers one output, and the full array covers outputs 0 to 7.
    const float attenuation[8] = {};
    const uint8_t outputs[2] = {2, 3}, level = 50;
    const struct {
        CommandData command;
        const char *name;
    } cases[] = {
        {cmd::DSP_VOLUME(26), "Main volume"},
        {cmd::DSP_TRIM_CH(0, 0, 2, 2, {attenuation, 1}, true), "Gain of output 3"},
        {cmd::DSP_TRIM_CH(0, 0, 0, 7, attenuation, true), "Gain of output 1–8"},
        {cmd::DSP_EQ_CH(0, 0, 4, 9, 1000, 2.0f, 3.0f), "EQ band 10 of output 5"},
        {cmd::DSP_FILTER(0, 0, 6, kHighPassFilter, 1, 80, 2), "High-pass filter of output 7"},
        {cmd::DSP_FILTER(0, 0, 0, kLowPassFilter, 1, 8000, 2), "Low-pass filter of output 1"},
        {cmd::DSP_EQ_RESET(0, 0, outputs), "EQ reset of output 3, 4"},
        {cmd::DSP_INPUT_MIX_CH_TRIM(0, 5, 1, 3, 3, {&level, 1}), "Input mix level of output 4"},
        {cmd::Set_Acc(3), "ACC delay"},
        {CommandData{"", CMD_DSP, 99, OP_SET}, "Setting 1/99"},
    };
    // Indices are zero-based in the commands and one-based in the names: output 2 becomes "output
    // 3", band 9 becomes "band 10", and the range 0–7 becomes "output 1–8". A subcommand with no
    // name, such as 99, falls back to the numeric "Setting 1/99" form.
    for (const auto &c : cases)
        EXPECT_EQ(SettingName(Record(c.command)).toStdString(), c.name);
}

} // namespace
} // namespace kx
