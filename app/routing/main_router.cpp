/*
 * Turns UI notifications and menu clicks into calls on a MainActions interface, so the main window
 * and any other implementation receive the same requests. Notify picks a handler by notification
 * type. Each handler then matches the control name, mostly by prefix, and takes the index from the
 * control's userdata. The router keeps one piece of state, the output channel whose menu was
 * opened last, because MenuClick needs it later. It also builds the keyboard focus ring and works
 * out which EQ field Enter moves to, from the band count and hidden rows the actions report. Free
 * functions map device-change notices to plug actions and count down the main-volume poll.
 */
#include "app/routing/main_router.h"

#include "link/device_link.h"
#include "platform/core/device_change.h"
#include "platform/log/diag_log.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace kx {
namespace {

bool StartsWith(const std::string &s, const char *prefix)
{
    // rfind starting at position 0 can only match at the very start, so this is a prefix test that
    // never scans the rest of the string.
    return s.rfind(prefix, 0) == 0;
}

bool IsChannelDelayControl(const std::string &name)
{
    return StartsWith(name, "edit_ch_delay_") || StartsWith(name, "slider_ch_delay_");
}

bool IsEqField(const std::string &name)
{
    return StartsWith(name, "eq_freq_") || StartsWith(name, "eq_q_") || StartsWith(name, "eq_gain_");
}

std::string Indexed(const char *prefix, int index)
{
    return prefix + std::to_string(index);
}

} // namespace

int UserDataIndex(const std::string &userdata)
{
    // Only the leading decimal digits are parsed. Userdata such as "x" gives 0, which cannot be
    // told apart from index 0.
    return static_cast<int>(std::strtol(userdata.c_str(), nullptr, 10));
}

void MainRouter::Notify(const Notification &n)
{
    KX_LOG("Notify %s\n", n.type.c_str());
    // The index is parsed once for every notification, including types that never use it.
    const int index = UserDataIndex(n.userdata);
    const std::string &t = n.type;
    if (t == "click")
        OnClick(n, index);
    else if (t == "selectchanged")
        OnSelectChanged(n, index);
    else if (t == "valuechanged" || t == "movevaluechanged")
        OnValueChanged(n, index);
    else if (t == "valuechangedup" || t == "valuechangeddown")
        OnStep(n, index, t == "valuechangedup");
    else if (t == "return")
        OnCommit(n, index, true);
    else if (t == "killfocus")
        OnCommit(n, index, false);
    else if (t == "valuechangedright" || t == "valuechangedleft") {
        const bool right = t == "valuechangedright";
        KX_LOG(right ? "on edit %s DUI_MSGTYPE_VALUECHANGED_RIGHT\n" : "on edit %s DUI_MSGTYPE_VALUECHANGED_LEFT\n",
               n.name.c_str());
        // The left and right arrows walk the focus ring. A name outside the ring gives an empty
        // target, and then nothing happens.
        const std::string target = NextInRing(n.name, right);
        if (!target.empty())
            actions_.FocusControl(target);
    } else if (t == "setfocus")
        OnSetFocus(n, index);
    else if (t == "itemselect")
        OnItemSelect(n);
    else if (n.curve) {
        KX_LOG("on DUI_MSGTYPE_EQUALIZERCHANGED index %d\n", n.curve->band);
        if (n.curve->band >= 0)
            actions_.EqualizerCallback(*n.curve);
    } else if (t == "windowsize")
        actions_.RefreshCurve();
}

void MainRouter::OnClick(const Notification &n, int index)
{
    const std::string &name = n.name;
    // minbtn is compared case-insensitively and returns at once, so it never reaches the separate
    // checks at the end.
    if (strcasecmp(name.c_str(), "minbtn") == 0) {
        actions_.MinimiseWindow();
        return;
    }

    if (StartsWith(name, "ch_output_btn")) {
        // The channel is remembered here because the menu choice arrives later through MenuClick,
        // which does not carry the channel.
        speakerRoleChannel_ = index;
        actions_.OpenOutputMenu(index);
    } else if (name == "btnConnect")
        actions_.ConnectDevice(true);
    else if (name == "btn_amp_onoff")
        actions_.ToggleAmp();
    else if (name == "btn_rem_out1_onoff")
        actions_.ToggleRemOut1();
    else if (name == "btn_rem_out2_onoff")
        actions_.ToggleRemOut2();
    else if (name == "btn_2ohm_spk")
        actions_.ToggleSpkOhm();
    else if (name == "btn_option")
        actions_.OpenOptionMenu();
    else if (name == "btn_scene")
        actions_.OpenSceneMenu();
    else if (name == "btn_reset_eq")
        actions_.SetOutputEqReset();
    else if (name == "btn_bypass")
        actions_.SetOutputBypass();
    else if (name == "btn_reset_output")
        actions_.SetOutputReset();
    else if (StartsWith(name, "ch_enable_"))
        actions_.SetCurChannelChange(index);
    else if (StartsWith(name, "ch_bridge_"))
        actions_.ToggleOutputBridge(index);
    else if (StartsWith(name, "speaker_"))
        actions_.SetSpeakerFocus(index);
    else if (StartsWith(name, "pt_enable_"))
        actions_.OnEqEnable(index);
    else if (name == "btn_lock_output")
        actions_.SetOutpuLock();
    else if (name == "btn_link_output")
        actions_.SetOutputLink();
    else if (name == "btn_delay_down" || name == "btn_delay_up") {
        // The delay step buttons act only when the current output's role is above 0.
        // CurrentOutputRole gives 0 for an out-of-range channel.
        if (actions_.CurrentOutputRole() > 0)
            actions_.StepRoleDelay(name == "btn_delay_up");
    }

    // Checked independently of the table above.
    if (name == "advance_item_mixer")
        actions_.OpenMixerDialog();
    if (name == "advance_item_auto_eq")
        actions_.OpenAutoEqDialog();
    if (name == "btn_debug")
        actions_.OpenMemoryWindow();
    if (name == "btn_arg_eq")
        actions_.SwitchEqMode();
}

void MainRouter::OnSelectChanged(const Notification &n, int index)
{
    const std::string &name = n.name;
    KX_LOG("on option %s DUI_MSGTYPE_SELECTCHANGED index %d\n", name.c_str(), index);
    // The exact names ch_mute and ch_phase mean the current output (-1). Their _N forms carry the
    // index.
    if (StartsWith(name, "ch_show_"))
        actions_.ShowOutputCurve(index, n.selected);
    else if (name == "ch_mute")
        actions_.ToggleChannelMute(-1, n.selected);
    else if (StartsWith(name, "ch_mute_"))
        actions_.ToggleChannelMute(index, n.selected);
    else if (name == "ch_phase")
        actions_.ToggleChannelPhase(-1, n.selected);
    else if (StartsWith(name, "ch_phase_"))
        actions_.ToggleChannelPhase(index, n.selected);
    else if (StartsWith(name, "ch_synchronize_"))
        actions_.ToggleChannelSynchronize(index, n.selected);
    else if (StartsWith(name, "main_mute"))
        actions_.ToggleMainMute(n.selected);
    else if (StartsWith(name, "option_ch_in")) {
        int input = 0, output = 0;
        // Both numbers come from the name: option_ch_in2_5 gives input 2 and output 5. A name that
        // does not yield both numbers is ignored.
        if (std::sscanf(name.c_str(), "option_ch_in%d_%d", &input, &output) == 2)
            actions_.SetInputIn(input, output);
    }
}

void MainRouter::OnValueChanged(const Notification &n, int index)
{
    const std::string &name = n.name;
    if (StartsWith(name, "eq_slider_")) {
        KX_LOG("on eq silder %s valuechanged index %d value %d\n", name.c_str(), index, n.value);
        actions_.SetEqSlider(index);
    } else if (StartsWith(name, "slider_main_volume"))
        actions_.SetMainVolumeSlider();
    else if (StartsWith(name, "slider_acc"))
        actions_.SetAccSlider();
    else if (name == "slider_ch_volume" || StartsWith(name, "slider_ch_volume_")) {
        // The bare slider_ch_volume means the current output, so it passes -1. The suffixed form
        // passes the userdata index.
        const int channel = name == "slider_ch_volume" ? -1 : index;
        KX_LOG("on volume silder %s valuechanged index %d\n", name.c_str(), channel);
        actions_.SetChVolumeSlider(channel);
    } else if (StartsWith(name, "slider_ch_delay_")) {
        KX_LOG("on delay silder %s valuechanged index %d\n", name.c_str(), index);
        actions_.SetChDelaySlider(index);
    }
}

void MainRouter::OnStep(const Notification &n, int index, bool up)
{
    const std::string &name = n.name;
    // The direction comes from the type: valuechangedup gives true and valuechangeddown gives
    // false.
    if (StartsWith(name, "eq_freq_"))
        actions_.SetEqFreqUp(index, up);
    else if (StartsWith(name, "eq_q_"))
        actions_.SetEqQUp(index, up);
    else if (StartsWith(name, "eq_gain_"))
        actions_.SetEqGainUp(index, up);
    else if (StartsWith(name, "hp_freq"))
        actions_.SetHpFreqUp(up);
    else if (StartsWith(name, "lp_freq"))
        actions_.SetLpFreqUp(up);
    else if (StartsWith(name, "edit_main_volume"))
        actions_.SetMainVolumeUp(up);
    else if (StartsWith(name, "edit_acc"))
        actions_.SetAccUp(up);
    else if (name == "edit_ch_volume")
        actions_.SetChVolumeUp(-1, up);
    else if (StartsWith(name, "edit_ch_volume_"))
        actions_.SetChVolumeUp(index, up);
    else if (StartsWith(name, "edit_ch_delay_"))
        actions_.SetChDelayUp(index, up);
    else if (StartsWith(name, "spk_delay_"))
        actions_.SetSpeakerDelayUp(index, up);
}

void MainRouter::OnCommit(const Notification &n, int index, bool isReturn)
{
    const std::string &name = n.name;
    if (isReturn)
        KX_LOG("on edit %s DUI_MSGTYPE_RETURN\n", name.c_str());
    else
        KX_LOG("on %s DUI_MSGTYPE_KILLFOCUS\n", name.c_str());

    // Main volume and acc commit only on their exact names, while the step handler above accepts
    // any name with those prefixes.
    if (name == "edit_main_volume")
        actions_.SetMainVolumeEdit();
    else if (name == "edit_acc")
        actions_.SetAccEdit();
    else if (StartsWith(name, "hp_freq"))
        actions_.SetHpFreqEdit();
    else if (StartsWith(name, "lp_freq"))
        actions_.SetLpFreqEdit();
    else if (StartsWith(name, "edit_ch_delay_"))
        actions_.SetChDelayEdit(index);
    else if (name == "edit_ch_volume")
        actions_.SetChVolumeEdit(-1);
    else if (StartsWith(name, "edit_ch_volume_"))
        actions_.SetChVolumeEdit(index);
    else if (StartsWith(name, "spk_delay_")) {
        if (isReturn)  // the speaker picture's boxes commit on Enter only
            actions_.SetSpeakerDelayEdit(index);
    } else if (IsEqField(name)) {
        // If NextOnEnter gives no target, focus stays where it is and Enter commits nothing.
        if (isReturn) {
            // The focus move raises "killfocus", which commits the value.
            const std::string target = NextOnEnter(name);
            if (!target.empty())
                actions_.FocusControl(target);
        } else {
            KX_LOG("on eq %s killfocus index %d\n", name.c_str(), index);
            actions_.SetChEqEdit(index);
        }
    }
}

void MainRouter::OnSetFocus(const Notification &n, int index)
{
    const std::string &name = n.name;
    KX_LOG("on %s DUI_MSGTYPE_SETFOCUS\n", name.c_str());
    // Every focus change updates the delay sliders. A delay control shows its channel's slider,
    // and any other control hides them all with -1.
    if (IsChannelDelayControl(name)) {
        actions_.ShowChannelDelaySlider(index);
    } else {
        KX_LOG("on mSliderChDelay SetVisible false\n");
        actions_.ShowChannelDelaySlider(-1);
    }
    if (IsEqField(name)) {
        KX_LOG("on eq %s setfocus index %d\n", name.c_str(), index);
        actions_.HighlightBand(index);
    } else if (StartsWith(name, "spk_delay_")) {
        actions_.FocusSpeakerDelay(index);
    } else if (StartsWith(name, "edit_ch_volume_") || StartsWith(name, "slider_ch_volume_") ||
               IsChannelDelayControl(name)) {
        // Focusing a per-channel volume or delay control also selects that output.
        actions_.SelectOutputFromControl(index);
    }
}

void MainRouter::OnItemSelect(const Notification &n)
{
    const std::string &name = n.name;
    KX_LOG("on %s DUI_MSGTYPE_ITEMSELECT\n", name.c_str());
    if (StartsWith(name, "comb_ch_unit"))
        actions_.SetDelayUnit();
    else if (StartsWith(name, "hp_type")) {
        KX_LOG("on eq hp_type %s valuechanged index %d\n", name.c_str(), n.value);
        actions_.SetHpType();
    } else if (StartsWith(name, "lp_type")) {
        KX_LOG("on eq lp_type %s valuechanged index %d\n", name.c_str(), n.value);
        actions_.SetLpType();
    } else if (StartsWith(name, "hp_slop")) {
        KX_LOG("on eq hp_slop %s valuechanged index %d\n", name.c_str(), n.value);
        actions_.SetHpSlope();
    } else if (StartsWith(name, "lp_slop")) {
        KX_LOG("on eq lp_slop %s valuechanged index %d\n", name.c_str(), n.value);
        actions_.SetLpSlope();
    } else if (name == "btn_input_source")
        actions_.SetInputSource();
    // "btn_channel_select" has no effect.
}

void MainRouter::MenuClick(const std::string &name)
{
    KX_LOG("on menu click %s\n", name.c_str());
    if (StartsWith(name, "output_menu") || StartsWith(name, "output_item")) {
        // The choice applies to the channel remembered from the last ch_output_btn click. If that
        // channel's pair is bridged, its partner gets the same value. channel ^ 1 flips the lowest
        // bit, so 4 and 5 are partners in pair 2. A negative channel skips the bridge check.
        const int channel = speakerRoleChannel_;
        actions_.SetOutputValue(channel, name);
        if (channel >= 0 && actions_.OutputPairBridged(channel / 2))
            actions_.SetOutputValue(channel ^ 1, name);
    } else if (StartsWith(name, "option_item_firmware_upgrade"))
        actions_.OpenFirmwareUpdateWindow();
    else if (StartsWith(name, "option_item_reset_default"))
        actions_.ResetMcuFactoryDefault();
    else if (StartsWith(name, "option_item_about"))
        actions_.OpenAboutWindow();
    else if (strcasecmp(name.c_str(), "option_item_language") == 0) {
        // This item toggles: from cn_zh it switches to en with value "0", and from anything else
        // to cn_zh with value "1".
        if (actions_.CurrentLanguage() == "cn_zh")
            actions_.SwitchLanguage("en", "0");
        else
            actions_.SwitchLanguage("cn_zh", "1");
    } else if (name == "option_item_language_en" || name == "option_item_language_cn" ||
               name == "option_item_language_ru") {
        // The explicit items map to en/"0", cn_zh/"1" and ru/"2". Nothing is switched when that
        // language is already current, compared case-insensitively.
        const char *lang = name == "option_item_language_en" ? "en" : name == "option_item_language_cn" ? "cn_zh" : "ru";
        const char *value = name == "option_item_language_en" ? "0" : name == "option_item_language_cn" ? "1" : "2";
        if (strcasecmp(actions_.CurrentLanguage().c_str(), lang) != 0)
            actions_.SwitchLanguage(lang, value);
    } else if (StartsWith(name, "scene_item_")) {
        // For store and recall, name.back() picks the slot: a name ending in "a" gives 0, and any
        // other gives 1.
        if (name == "scene_item_load_scene")
            actions_.LoadSenceConfigFromDSP();
        else if (name == "scene_item_saveas_scene")
            actions_.SaveSenceConfigToDSP();
        else if (name == "scene_item_delete_scene")
            actions_.DeleteDSPSenceConfig();
        else if (name == "scene_item_load_file")
            actions_.LoadSenceConfigFromFile();
        else if (name == "scene_item_save_file")
            actions_.SaveSenceConfigToFile();
        else if (name == "scene_item_load_whole")
            actions_.LoadWholeConfigFromFile();
        else if (name == "scene_item_save_whole")
            actions_.SaveWholeConfigToFile();
        else if (name == "scene_item_undo")
            actions_.Undo();
        else if (name == "scene_item_redo")
            actions_.Redo();
        else if (name == "scene_item_store_a" || name == "scene_item_store_b")
            actions_.StoreTuning(name.back() == 'a' ? 0 : 1);
        else if (name == "scene_item_recall_a" || name == "scene_item_recall_b")
            actions_.RecallTuning(name.back() == 'a' ? 0 : 1);
    } else if (StartsWith(name, "advance_item_")) {
        // Only the mixer item acts here. A click notification with the same name also opens the
        // mixer through OnClick.
        if (name == "advance_item_mixer")
            actions_.OpenMixerDialog();
    }
}

std::string MainRouter::NextInRing(const std::string &from, bool right) const
{
    const int bands = actions_.CurrentBandCount();
    // These two shortcuts jump over hidden rows. Moving right from main volume goes to eq_gain_0
    // when the frequency row is hidden, or nowhere if there are no bands. Moving left from
    // eq_gain_0 returns to main volume when the Q row is hidden.
    if (right && from == "edit_main_volume" && actions_.EqFreqRowHidden())
        return bands > 0 ? "eq_gain_0" : "";
    if (!right && from == "eq_gain_0" && actions_.EqQRowHidden())
        return "edit_main_volume";

    // The ring order is hp_freq, lp_freq, main volume, then every band's frequency, every Q, every
    // gain, then 8 channel volumes and 8 channel delays. With 2 bands that makes 3 + 6 + 16 = 25
    // entries.
    std::vector<std::string> ring = {"hp_freq", "lp_freq", "edit_main_volume"};
    for (const char *row : {"eq_freq_", "eq_q_", "eq_gain_"})
        for (int b = 0; b < bands; ++b)
            ring.push_back(Indexed(row, b));
    for (const char *row : {"edit_ch_volume_", "edit_ch_delay_"})
        for (int c = 0; c < 8; ++c)
            ring.push_back(Indexed(row, c));

    const int size = static_cast<int>(ring.size());
    for (int i = 0; i < size; ++i)
        if (ring[static_cast<size_t>(i)] == from)
            return ring[static_cast<size_t>((i + (right ? 1 : size - 1)) % size)];
    // Names outside the ring give empty, including EQ fields at or beyond the current band count.
    return "";
}

std::string MainRouter::NextOnEnter(const std::string &from) const
{
    int band = 0;
    // Enter moves from frequency to Q to gain within a band, then on to the next band's frequency.
    // The literal part of each pattern must match, so only one branch can parse a given name.
    if (std::sscanf(from.c_str(), "eq_freq_%d", &band) == 1)
        return Indexed("eq_q_", band);
    if (std::sscanf(from.c_str(), "eq_q_%d", &band) == 1)
        return Indexed("eq_gain_", band);
    if (std::sscanf(from.c_str(), "eq_gain_%d", &band) == 1) {
        const int bands = actions_.CurrentBandCount();
        // From the last band's gain, Enter wraps to band 0. With 4 bands, eq_gain_3 gives
        // eq_freq_0 and eq_gain_1 gives eq_freq_2.
        return Indexed("eq_freq_", band + 1 < bands ? band + 1 : 0);
    }
    return "";
}

bool IsAmplifierInterfacePath(const std::string &path)
{
    // Both ids are written as four lowercase hex digits. The path must contain "HID" and both
    // strings, and the search is case-sensitive.
    char vendor[8], product[8];
    std::snprintf(vendor, sizeof vendor, "%04x", unsigned(kAmplifierVendorId));
    std::snprintf(product, sizeof product, "%04x", unsigned(kAmplifierProductId));
    return path.find("HID") != std::string::npos && path.find(product) != std::string::npos &&
           path.find(vendor) != std::string::npos;
}

PlugAction RouteDeviceChange(uint32_t wParam, uint32_t deviceType, const std::string &interfacePath)
{
    // Only an arrival or remove-complete for a device interface whose path matches the amplifier
    // leads to an action. Node changes and any other notice are logged and return None.
    switch (wParam) {
    case DBT_DEVNODES_CHANGED:
        KX_LOG("Message DBT_DEVNODES_CHANGED\n");
        return PlugAction::None;
    case DBT_DEVICEARRIVAL:
    case DBT_DEVICEREMOVECOMPLETE: {
        const bool arrival = wParam == DBT_DEVICEARRIVAL;
        KX_LOG(arrival ? "Message DBT_DEVICEARRIVAL\n" : "Message DBT_DEVICEREMOVECOMPLETE\n");
        if (deviceType != DBT_DEVTYP_DEVICEINTERFACE || !IsAmplifierInterfacePath(interfacePath))
            return PlugAction::None;
        return arrival ? PlugAction::Arrived : PlugAction::Removed;
    }
    default:
        KX_LOG("Message %d\n", static_cast<int>(wParam));
        return PlugAction::None;
    }
}

bool MainVolumePoll::Tick()
{
    KX_LOG("GET_MAIN_VOLUME_TIMER, getMainVolumeTimer=%d\n", counter_);
    // While the counter is positive, Tick decrements it and returns true. With counter 2, the
    // first two ticks return true and the third returns false.
    if (counter_ > 0) {
        --counter_;
        return true;
    }
    return false;
}

} // namespace kx
