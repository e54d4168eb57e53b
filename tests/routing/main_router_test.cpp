/*
 * Checks that MainRouter turns UI notifications and menu item names into the right calls on a
 * MainActions, and into nothing else. RecordingActions implements every action by appending its
 * name and arguments as text. It answers the router's queries (band count, hidden EQ rows, bridged
 * pairs, output role, language) from plain fields that a test may change after the router is
 * built. Route fills one Notification from a table row and adds the curve edit for curve
 * notification types, and RunTable compares each row's recorded calls using a fresh recorder.
 * Further tests walk the focus ring, pick menu items, classify device-change broadcasts with
 * RouteDeviceChange and count MainVolumePoll ticks.
 */
#include "app/routing/main_router.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kx {
namespace {

// Records every action as "Name(arg,arg)".
class RecordingActions : public MainActions {
public:
    // Every recorded action in call order; tests compare the whole vector, so an extra, missing or
    // reordered call fails.
    std::vector<std::string> calls;
    // Returned by CurrentBandCount; the focus ring and the Enter walk treat band bandCount-1 as
    // the last, so 31 makes eq_gain_30 the end of the gain row.
    int bandCount = 31;
    // With this flag and the next one both true, the ring skips the frequency and Q rows and goes
    // from edit_main_volume straight to eq_gain_0.
    bool freqRowHidden = false;
    bool qRowHidden = false;
    // Indexed by pair number 0 to 3 in OutputPairBridged; the bridging test marks pair 2 for
    // outputs 4 and 5, so a role picked for output 4 is also set on output 5.
    bool pairBridged[4] = {false, false, false, false};
    // Returned by CurrentOutputRole; at 0 the delay step buttons call nothing, and at 7 they step
    // the role delay.
    int role = 0;
    // Returned by CurrentLanguage; an explicit language menu item naming this language records no
    // switch.
    std::string language = "en";

    // Streams the name, then each argument after a separator that is empty before the first
    // argument and a comma after it, so Rec("ShowOutputCurve", 3, true) records
    // "ShowOutputCurve(3,1)": bools print as 1 and 0, and strings print unquoted.
    template <typename... A>
    void Rec(const char *name, A... args)
    {
        std::ostringstream out;
        out << name << '(';
        // With no arguments the fold is empty and sep is never read, which the attribute permits
        // without a warning.
        [[maybe_unused]] const char *sep = "";
        ((out << sep << args, sep = ","), ...);
        out << ')';
        calls.push_back(out.str());
    }

// Each macro writes an override with the given parameter types that records the stringised
// function name and its arguments; the three arities cover the void actions, and the macros are
// undefined after the class.
#define KX_REC0(F) void F() override { Rec(#F); }
#define KX_REC1(F, T) void F(T a) override { Rec(#F, a); }
#define KX_REC2(F, T, U) void F(T a, U b) override { Rec(#F, a, b); }
    KX_REC0(MinimiseWindow)
    KX_REC1(OpenOutputMenu, int)
    KX_REC0(OpenOptionMenu)
    KX_REC0(OpenSceneMenu)
    KX_REC0(OpenMixerDialog)
    KX_REC0(OpenAutoEqDialog)
    KX_REC0(OpenMemoryWindow)
    KX_REC0(OpenAboutWindow)
    KX_REC0(OpenFirmwareUpdateWindow)
    KX_REC1(FocusControl, const std::string &)
    KX_REC1(ShowChannelDelaySlider, int)
    KX_REC2(SwitchLanguage, const std::string &, const std::string &)
    std::string CurrentLanguage() const override { return language; }
    // The queries record nothing and only report the fields above, so calls holds actions alone.
    int CurrentBandCount() const override { return bandCount; }
    bool EqFreqRowHidden() const override { return freqRowHidden; }
    bool EqQRowHidden() const override { return qRowHidden; }
    bool OutputPairBridged(int pair) const override { return pairBridged[pair]; }
    int CurrentOutputRole() const override { return role; }
    KX_REC1(ConnectDevice, bool)
    KX_REC0(ResetMcuFactoryDefault)
    KX_REC0(ToggleAmp)
    KX_REC0(ToggleRemOut1)
    KX_REC0(ToggleRemOut2)
    KX_REC0(ToggleSpkOhm)
    KX_REC0(SetMainVolumeSlider)
    KX_REC0(SetMainVolumeEdit)
    KX_REC1(SetMainVolumeUp, bool)
    KX_REC1(ToggleMainMute, bool)
    KX_REC0(SetAccSlider)
    KX_REC0(SetAccEdit)
    KX_REC1(SetAccUp, bool)
    KX_REC1(SetCurChannelChange, int)
    KX_REC2(ShowOutputCurve, int, bool)
    KX_REC2(ToggleChannelMute, int, bool)
    KX_REC2(ToggleChannelPhase, int, bool)
    KX_REC2(ToggleChannelSynchronize, int, bool)
    KX_REC1(SetChVolumeSlider, int)
    KX_REC1(SetChVolumeEdit, int)
    KX_REC2(SetChVolumeUp, int, bool)
    KX_REC1(SetChDelaySlider, int)
    KX_REC1(SetChDelayEdit, int)
    KX_REC2(SetChDelayUp, int, bool)
    KX_REC1(SelectOutputFromControl, int)
    KX_REC0(SetDelayUnit)
    KX_REC1(SetSpeakerFocus, int)
    KX_REC1(SetSpeakerDelayEdit, int)
    KX_REC2(SetSpeakerDelayUp, int, bool)
    KX_REC1(FocusSpeakerDelay, int)
    KX_REC1(StepRoleDelay, bool)
    KX_REC0(SetHpFreqEdit)
    KX_REC0(SetLpFreqEdit)
    KX_REC1(SetHpFreqUp, bool)
    KX_REC1(SetLpFreqUp, bool)
    KX_REC0(SetHpType)
    KX_REC0(SetLpType)
    KX_REC0(SetHpSlope)
    KX_REC0(SetLpSlope)
    KX_REC2(SetEqFreqUp, int, bool)
    KX_REC2(SetEqQUp, int, bool)
    KX_REC2(SetEqGainUp, int, bool)
    KX_REC1(SetEqSlider, int)
    KX_REC1(SetChEqEdit, int)
    KX_REC1(HighlightBand, int)
    KX_REC1(OnEqEnable, int)
    void EqualizerCallback(const CurveEdit &e) override { Rec("EqualizerCallback", e.band, static_cast<int>(e.kind)); }
    KX_REC0(RefreshCurve)
    KX_REC0(SetOutputEqReset)
    KX_REC0(SetOutputBypass)
    KX_REC0(SwitchEqMode)
    KX_REC0(SetOutputReset)
    KX_REC0(SetOutpuLock)
    KX_REC0(SetOutputLink)
    KX_REC1(ToggleOutputBridge, int)
    KX_REC2(SetOutputValue, int, const std::string &)
    KX_REC2(SetInputIn, int, int)
    KX_REC0(SetInputSource)
    KX_REC0(LoadSenceConfigFromDSP)
    KX_REC0(SaveSenceConfigToDSP)
    KX_REC0(DeleteDSPSenceConfig)
    KX_REC0(LoadSenceConfigFromFile)
    KX_REC0(SaveSenceConfigToFile)
    KX_REC0(LoadWholeConfigFromFile)
    KX_REC0(SaveWholeConfigToFile)
    KX_REC0(Undo)
    KX_REC0(Redo)
    KX_REC1(StoreTuning, int)
    KX_REC1(RecallTuning, int)
#undef KX_REC0
#undef KX_REC1
#undef KX_REC2
};

// One table row: the notification's type, control name, user data and selected flag, and the calls
// expected in order; an empty list means the router must call nothing.
struct RouteCase {
    const char *type;
    const char *name;
    const char *userdata;
    bool selected;
    std::vector<std::string> expected;
};

// Runs one notification through a new router over actions and returns everything recorded, so
// actions must be fresh for the result to hold only this row's calls.
std::vector<std::string> Route(const RouteCase &c, RecordingActions &actions)
{
    MainRouter router(actions);
    Notification n;
    n.type = c.type;
    n.name = c.name;
    n.userdata = c.userdata;
    n.selected = c.selected;
    // The curve's notifications come with what was dragged, as the curve builds it.
    for (CurvePointKind kind : {CurvePointKind::Band, CurvePointKind::HighPass, CurvePointKind::LowPass})
        if (n.type == CurveNotificationType(kind))
            n.curve = CurveEdit{kind, c.userdata[0] ? UserDataIndex(c.userdata) : -1, {}, 1000};
    router.Notify(n);
    return actions.calls;
}

// A new RecordingActions per row keeps calls and queried fields from carrying over between rows;
// the failure text names the row's type, name and user data.
void RunTable(const std::vector<RouteCase> &cases)
{
    for (const auto &c : cases) {
        RecordingActions actions;
        EXPECT_EQ(Route(c, actions), c.expected) << c.type << " " << c.name << " [" << c.userdata << "]";
    }
}

// Clicks map by control name. Where a control carries an index it is read from the user data
// (ch_enable_2 with user data 6 records 6), btnConnect passes true (printed as 1), and an unknown
// name calls nothing.
TEST(MainRouter, Clicks)
{
    RunTable({
        {"click", "MinBtn", "", false, {"MinimiseWindow()"}},
        {"click", "ch_output_btn_5", "5", false, {"OpenOutputMenu(5)"}},
        {"click", "btnConnect", "", false, {"ConnectDevice(1)"}},
        {"click", "btn_amp_onoff", "", false, {"ToggleAmp()"}},
        {"click", "btn_rem_out1_onoff", "", false, {"ToggleRemOut1()"}},
        {"click", "btn_rem_out2_onoff", "", false, {"ToggleRemOut2()"}},
        {"click", "btn_2ohm_spk", "", false, {"ToggleSpkOhm()"}},
        {"click", "btn_option", "", false, {"OpenOptionMenu()"}},
        {"click", "btn_scene", "", false, {"OpenSceneMenu()"}},
        {"click", "btn_reset_eq", "", false, {"SetOutputEqReset()"}},
        {"click", "btn_bypass", "", false, {"SetOutputBypass()"}},
        {"click", "btn_reset_output", "", false, {"SetOutputReset()"}},
        // The index comes from the user data, never from the name.
        {"click", "ch_enable_2", "6", false, {"SetCurChannelChange(6)"}},
        {"click", "ch_bridge_1", "1", false, {"ToggleOutputBridge(1)"}},
        {"click", "speaker_12", "12", false, {"SetSpeakerFocus(12)"}},
        {"click", "pt_enable_30", "30", false, {"OnEqEnable(30)"}},
        {"click", "btn_lock_output", "", false, {"SetOutpuLock()"}},
        {"click", "btn_link_output", "", false, {"SetOutputLink()"}},
        {"click", "btn_delay_up", "", false, {}},  // the current output plays no role
        {"click", "advance_item_mixer", "", false, {"OpenMixerDialog()"}},
        {"click", "advance_item_auto_eq", "", false, {"OpenAutoEqDialog()"}},
        {"click", "btn_debug", "", false, {"OpenMemoryWindow()"}},
        {"click", "btn_arg_eq", "", false, {"SwitchEqMode()"}},
        {"click", "no_such_button", "", false, {}},
    });
}

// With role 7 the step buttons reach StepRoleDelay, down passing false and up passing true
// (recorded as 0 and 1), whereas at the default role 0 the Clicks table expects nothing.
TEST(MainRouter, DelayStepButtonsNeedASpeakerRole)
{
    RecordingActions actions;
    actions.role = 7;
    MainRouter router(actions);
    // The braces fill Notification in member order: type, name, user data, selected, an int left
    // at 0, and an empty curve edit.
    router.Notify({"click", "btn_delay_down", "", false, 0, {}});
    router.Notify({"click", "btn_delay_up", "", false, 0, {}});
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"StepRoleDelay(0)", "StepRoleDelay(1)"}));
}

// Selection rows pass the selected flag, valuechangedup and valuechangeddown pass true and false
// as the direction, and an unsuffixed control with empty user data passes index -1.
// option_ch_in3_5 takes both of its numbers, 3 and 5, from its name. The equalizer rows get a
// curve edit from Route whose kind prints 0, 1 and 2 for Band, HighPass and LowPass; empty user
// data gives band -1, which calls nothing.
TEST(MainRouter, SelectionsValuesStepsAndCombos)
{
    RunTable({
        {"selectchanged", "ch_show_3", "3", true, {"ShowOutputCurve(3,1)"}},
        {"selectchanged", "ch_mute", "", true, {"ToggleChannelMute(-1,1)"}},
        {"selectchanged", "ch_mute_4", "4", false, {"ToggleChannelMute(4,0)"}},
        {"selectchanged", "ch_phase", "", true, {"ToggleChannelPhase(-1,1)"}},
        {"selectchanged", "ch_phase_7", "7", true, {"ToggleChannelPhase(7,1)"}},
        {"selectchanged", "ch_synchronize_1", "1", true, {"ToggleChannelSynchronize(1,1)"}},
        {"selectchanged", "main_mute", "", true, {"ToggleMainMute(1)"}},
        {"selectchanged", "option_ch_in3_5", "", true, {"SetInputIn(3,5)"}},
        {"valuechanged", "eq_slider_9", "9", false, {"SetEqSlider(9)"}},
        {"movevaluechanged", "slider_main_volume", "", false, {"SetMainVolumeSlider()"}},
        {"valuechanged", "slider_acc", "", false, {"SetAccSlider()"}},
        {"valuechanged", "slider_ch_volume", "", false, {"SetChVolumeSlider(-1)"}},
        {"movevaluechanged", "slider_ch_volume_2", "2", false, {"SetChVolumeSlider(2)"}},
        {"movevaluechanged", "slider_ch_delay_6", "6", false, {"SetChDelaySlider(6)"}},
        {"valuechangedup", "eq_freq_4", "4", false, {"SetEqFreqUp(4,1)"}},
        {"valuechangeddown", "eq_q_4", "4", false, {"SetEqQUp(4,0)"}},
        {"valuechangedup", "eq_gain_0", "0", false, {"SetEqGainUp(0,1)"}},
        {"valuechangedup", "hp_freq", "", false, {"SetHpFreqUp(1)"}},
        {"valuechangeddown", "lp_freq", "", false, {"SetLpFreqUp(0)"}},
        {"valuechangedup", "edit_main_volume", "", false, {"SetMainVolumeUp(1)"}},
        {"valuechangeddown", "edit_acc", "", false, {"SetAccUp(0)"}},
        {"valuechangedup", "edit_ch_volume", "", false, {"SetChVolumeUp(-1,1)"}},
        {"valuechangeddown", "edit_ch_volume_3", "3", false, {"SetChVolumeUp(3,0)"}},
        {"valuechangedup", "edit_ch_delay_2", "2", false, {"SetChDelayUp(2,1)"}},
        {"valuechangeddown", "spk_delay_17", "17", false, {"SetSpeakerDelayUp(17,0)"}},
        {"itemselect", "comb_ch_unit", "", false, {"SetDelayUnit()"}},
        {"itemselect", "hp_type", "", false, {"SetHpType()"}},
        {"itemselect", "lp_type", "", false, {"SetLpType()"}},
        {"itemselect", "hp_slop", "", false, {"SetHpSlope()"}},
        {"itemselect", "lp_slop", "", false, {"SetLpSlope()"}},
        {"itemselect", "btn_input_source", "", false, {"SetInputSource()"}},
        {"itemselect", "btn_channel_select", "", false, {}},
        {"equalizer_eq", "equalizer", "12", false, {"EqualizerCallback(12,0)"}},
        {"equalizer_hp", "equalizer", "31", false, {"EqualizerCallback(31,1)"}},
        {"equalizer_lp", "equalizer", "32", false, {"EqualizerCallback(32,2)"}},
        {"equalizer_eq", "equalizer", "", false, {}},  // index -1: nothing
        {"windowsize", "", "", false, {"RefreshCurve()"}},
    });
}

// The rows show return and killfocus committing an edit, except spk_delay, which commits only on
// return. In the EQ table, return moves the focus from freq to q to gain and on to the next band's
// freq, wrapping after band 30 to eq_freq_0 with the default 31 bands.
TEST(MainRouter, CommitsOnReturnAndKillFocus)
{
    RunTable({
        {"return", "edit_main_volume", "", false, {"SetMainVolumeEdit()"}},
        {"killfocus", "edit_main_volume", "", false, {"SetMainVolumeEdit()"}},
        {"return", "edit_acc", "", false, {"SetAccEdit()"}},
        {"killfocus", "hp_freq", "", false, {"SetHpFreqEdit()"}},
        {"return", "lp_freq", "", false, {"SetLpFreqEdit()"}},
        {"return", "edit_ch_delay_5", "5", false, {"SetChDelayEdit(5)"}},
        {"killfocus", "edit_ch_volume", "", false, {"SetChVolumeEdit(-1)"}},
        {"return", "edit_ch_volume_1", "1", false, {"SetChVolumeEdit(1)"}},
        {"return", "spk_delay_9", "9", false, {"SetSpeakerDelayEdit(9)"}},
        {"killfocus", "spk_delay_9", "9", false, {}},
        {"killfocus", "eq_gain_3", "3", false, {"SetChEqEdit(3)"}},
        // Enter in the EQ table only moves the focus; the kill-focus commits.
        {"return", "eq_freq_3", "3", false, {"FocusControl(eq_q_3)"}},
        {"return", "eq_q_3", "3", false, {"FocusControl(eq_gain_3)"}},
        {"return", "eq_gain_3", "3", false, {"FocusControl(eq_freq_4)"}},
        {"return", "eq_gain_30", "30", false, {"FocusControl(eq_freq_0)"}},
    });
}

// In every row, gaining focus records ShowChannelDelaySlider first, with the output index for the
// channel delay edit and slider and -1 for any other control. It then records the control's own
// selection: the output for delay and volume edits, the band for an EQ cell, the speaker for a
// speaker delay, and none for hp_freq.
TEST(MainRouter, FocusSideEffects)
{
    RunTable({
        {"setfocus", "edit_ch_delay_4", "4", false, {"ShowChannelDelaySlider(4)", "SelectOutputFromControl(4)"}},
        {"setfocus", "slider_ch_delay_4", "4", false, {"ShowChannelDelaySlider(4)", "SelectOutputFromControl(4)"}},
        {"setfocus", "eq_q_7", "7", false, {"ShowChannelDelaySlider(-1)", "HighlightBand(7)"}},
        {"setfocus", "spk_delay_3", "3", false, {"ShowChannelDelaySlider(-1)", "FocusSpeakerDelay(3)"}},
        {"setfocus", "edit_ch_volume_6", "6", false, {"ShowChannelDelaySlider(-1)", "SelectOutputFromControl(6)"}},
        {"setfocus", "hp_freq", "", false, {"ShowChannelDelaySlider(-1)"}},
    });
}

// The walks show the ring order: edit_main_volume; the freq, Q and gain rows of bands 0 to 30;
// edit_ch_volume_0 to 7; edit_ch_delay_0 to 7; hp_freq; lp_freq. Leftward from hp_freq returns to
// edit_ch_delay_7, and a control outside the ring, such as spk_delay_3, gives an empty name.
TEST(MainRouter, FocusRing)
{
    RecordingActions actions;
    MainRouter router(actions);
    struct Walk {
        const char *from;
        bool right;
        const char *to;
    };
    const Walk walks[] = {
        {"hp_freq", false, "edit_ch_delay_7"},
        {"edit_ch_delay_7", true, "hp_freq"},
        {"hp_freq", true, "lp_freq"},
        {"edit_main_volume", true, "eq_freq_0"},
        {"eq_freq_30", true, "eq_q_0"},
        {"eq_q_30", true, "eq_gain_0"},
        {"eq_gain_30", true, "edit_ch_volume_0"},
        {"edit_ch_volume_7", true, "edit_ch_delay_0"},
        {"eq_freq_0", false, "edit_main_volume"},
        {"spk_delay_3", true, ""},
    };
    for (const auto &w : walks)
        EXPECT_EQ(router.NextInRing(w.from, w.right), w.to) << w.from << (w.right ? " right" : " left");

    // The router was built above with 31 bands, so this shows it reads the band count on each
    // call: with 10, the gain row ends at band 9 in both the ring and the Enter walk.
    actions.bandCount = 10;
    EXPECT_EQ(router.NextInRing("eq_gain_9", true), "edit_ch_volume_0");
    EXPECT_EQ(router.NextOnEnter("eq_gain_9"), "eq_freq_0");

    // Hidden rows of the fixed-frequency equaliser.
    actions.freqRowHidden = true;
    actions.qRowHidden = true;
    // With both rows hidden, the ring links edit_main_volume and eq_gain_0 in both directions.
    EXPECT_EQ(router.NextInRing("edit_main_volume", true), "eq_gain_0");
    EXPECT_EQ(router.NextInRing("eq_gain_0", false), "edit_main_volume");

    // A valuechangedleft notification moves the focus one step left through the same ring, here
    // from hp_freq to edit_ch_delay_7.
    router.Notify({"valuechangedleft", "hp_freq", "", false, 0, {}});
    EXPECT_EQ(actions.calls.back(), "FocusControl(edit_ch_delay_7)");
}

// The upper-case row shows that items match without regard to case. The plain language item goes
// from cn_zh to en and from ru to cn_zh; the explicit ones switch only when the language differs,
// and the second SwitchLanguage argument is 0, 1 or 2 for en, cn_zh and ru. Store and recall items
// map a and b to 0 and 1.
TEST(MainRouter, MenuClicks)
{
    struct MenuCase {
        const char *item;
        const char *language;
        std::vector<std::string> expected;
    };
    const MenuCase cases[] = {
        {"option_item_firmware_upgrade", "en", {"OpenFirmwareUpdateWindow()"}},
        {"option_item_reset_default", "en", {"ResetMcuFactoryDefault()"}},
        {"option_item_about", "en", {"OpenAboutWindow()"}},
        {"option_item_language", "cn_zh", {"SwitchLanguage(en,0)"}},
        {"OPTION_ITEM_LANGUAGE", "ru", {"SwitchLanguage(cn_zh,1)"}},
        {"option_item_language_en", "en", {}},  // already current: nothing written
        {"option_item_language_en", "ru", {"SwitchLanguage(en,0)"}},
        {"option_item_language_cn", "en", {"SwitchLanguage(cn_zh,1)"}},
        {"option_item_language_ru", "en", {"SwitchLanguage(ru,2)"}},
        {"scene_item_load_scene", "en", {"LoadSenceConfigFromDSP()"}},
        {"scene_item_saveas_scene", "en", {"SaveSenceConfigToDSP()"}},
        {"scene_item_delete_scene", "en", {"DeleteDSPSenceConfig()"}},
        {"scene_item_load_file", "en", {"LoadSenceConfigFromFile()"}},
        {"scene_item_save_file", "en", {"SaveSenceConfigToFile()"}},
        {"scene_item_load_whole", "en", {"LoadWholeConfigFromFile()"}},
        {"scene_item_save_whole", "en", {"SaveWholeConfigToFile()"}},
        {"scene_item_undo", "en", {"Undo()"}},
        {"scene_item_redo", "en", {"Redo()"}},
        {"scene_item_store_a", "en", {"StoreTuning(0)"}},
        {"scene_item_store_b", "en", {"StoreTuning(1)"}},
        {"scene_item_recall_a", "en", {"RecallTuning(0)"}},
        {"scene_item_recall_b", "en", {"RecallTuning(1)"}},
        {"advance_item_mixer", "en", {"OpenMixerDialog()"}},
    };
    for (const auto &c : cases) {
        RecordingActions actions;
        actions.language = c.language;
        MainRouter router(actions);
        router.MenuClick(c.item);
        EXPECT_EQ(actions.calls, c.expected) << c.item;
    }
}

// A click on an output button remembers that output for the following MenuClick, so the order
// matters. The role lands on output 4 and, because pair 2 is bridged, on output 5, while output 1
// in unbridged pair 0 gets it alone.
TEST(MainRouter, SpeakerRolePickFollowsTheBridgedPartner)
{
    RecordingActions actions;
    actions.pairBridged[2] = true;  // outputs 4 and 5
    MainRouter router(actions);
    router.Notify({"click", "ch_output_btn_4", "4", false, 0, {}});
    router.MenuClick("output_item_left_front_tweeter");
    router.Notify({"click", "ch_output_btn_1", "1", false, 0, {}});
    router.MenuClick("output_item_empty");
    EXPECT_EQ(actions.calls, (std::vector<std::string>{
                                 "OpenOutputMenu(4)",
                                 "SetOutputValue(4,output_item_left_front_tweeter)",
                                 "SetOutputValue(5,output_item_left_front_tweeter)",
                                 "OpenOutputMenu(1)",
                                 "SetOutputValue(1,output_item_empty)",
                             }));
}

// Only broadcasts of device type 5 with one of the first two wParam values give an action, arrival
// for the first and removal for the second. Even then, the path's vendor and product ids must
// match, in either letter case and with the separators shown, and the HID prefix itself must be
// upper case.
TEST(DeviceChange, MatchesOnlyTheAmplifierInterface)
{
    struct PlugCase {
        uint32_t wParam;
        uint32_t deviceType;
        const char *path;
        PlugAction expected;
    };
    const PlugCase cases[] = {
        {0x8000, 5, "/sys/class/hidraw/hidraw3?HID&vid_0483&pid_5750", PlugAction::Arrived},
        {0x8004, 5, "HID:vid_0483:pid_5750", PlugAction::Removed},
        {0x8000, 5, "HID:vid_0483:pid_1234", PlugAction::None},     // no product id
        {0x8000, 5, "hid:vid_0483:pid_5750", PlugAction::None},     // "HID" compared with case
        {0x8000, 5, "\\\\?\\HID#VID_0483&PID_5750#7&1f2e", PlugAction::Arrived},
        {0x8000, 2, "HID:vid_0483:pid_5750", PlugAction::None},     // not an interface broadcast
        {0x0007, 5, "HID:vid_0483:pid_5750", PlugAction::None},
        {0x0018, 5, "HID:vid_0483:pid_5750", PlugAction::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RouteDeviceChange(c.wParam, c.deviceType, c.path), c.expected) << c.path;
}

// Tick returns false until Restart, then true exactly ten times; a Restart part-way sets counter()
// back to 10, so each source switch gets a full run.
TEST(MainVolumePoll, SendsExactlyTenRequestsAndRestartsAtTen)
{
    MainVolumePoll poll;
    EXPECT_FALSE(poll.Tick());  // never started
    poll.Restart();
    int sent = 0;
    while (poll.Tick())
        ++sent;
    EXPECT_EQ(sent, 10);
    poll.Restart();
    EXPECT_TRUE(poll.Tick());
    EXPECT_TRUE(poll.Tick());
    poll.Restart();  // a new source switch
    EXPECT_EQ(poll.counter(), 10);
}

} // namespace
} // namespace kx
