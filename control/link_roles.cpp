// Link, lock, the output reset and the speaker roles: each handler asks
// what it has to ask, runs the edit and shows the model. The rules are in
// control/edits (link_edits, role_edits, role_rules).
#include "control/equalizer_manager.h"

#include "control/channel_text.h"
#include "control/edits/link_edits.h"
#include "control/edits/role_edits.h"
#include "control/edits/role_rules.h"
#include "curve/response.h"
#include "model/speaker_roles.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

namespace kx {
using edits::View;

// Answers 0 when no question callback is set, and every caller here treats anything but 1 as a
// refusal, so a missing callback changes nothing.
int EqualizerManager::Ask(const char *token)
{
    if (!questions_.ask) {
        KX_LOG("question %s: nobody to ask, declined\n", token);
        return 0;
    }
    return questions_.ask(QString::fromLatin1(token));
}

void EqualizerManager::SetOutputLink()
{
    KX_LOG("on %s\n", "EqualizerManager::SetOutputLink");
    // Even a refused link is applied as RefuseLink's edit result before the tip, unlike a
    // cancelled choice below, which only redraws the buttons.
    if (!edits::Linkable(live_)) {
        Apply(edits::RefuseLink(live_));
        ShowTips(QStringLiteral("${not_linkable_tips}"));
        return;
    }
    // Unlinking asks nothing: only linking has to choose which side of each pair is copied onto
    // the other.
    if (live_.linkMode == 1) {
        Apply(edits::LinkOff(live_));
        return;
    }
    const int choice = questions_.choose
                           ? questions_.choose(QStringLiteral("${link_tips}"), QStringLiteral("${copy_left_to_right}"),
                                               QStringLiteral("${copy_right_to_left}"))
                           : 0;
    KX_LOG("CMsgCheckBoxWnd %d\n", choice);
    // 1 copies left to right and 2 right to left; any other answer cancels, including the 0 given
    // when no chooser is set.
    if (choice != 1 && choice != 2) {
        ShowLinkLock();  // the click checked the button; the model did not change
        return;
    }
    const edits::LinkCopy copy = choice == 1 ? edits::LinkCopy::LeftToRight : edits::LinkCopy::RightToLeft;
    Apply(edits::LinkOn(live_, Wire(), copy, DelayUnitFromIndex(DelayUnitIndex())));
    if (QWidget *enable = Ctl("ch_enable_%d", live_.currOutChannel))
        enable->setFocus();
}

void EqualizerManager::SetOutpuLock()
{
    KX_LOG("on %s\n", "EqualizerManager::SetOutpuLock");
    const bool locked = live_.lockMode == 1;
    const bool agreed = Ask(locked ? "${unlock_output_tips}" : "${lock_output_tips}") == 1;
    // The new state is locked XOR agreed: from locked, yes unlocks and no keeps it locked; from
    // unlocked, yes locks and no leaves it open. The edit is applied on a decline too, with the
    // unchanged flag.
    Apply(edits::SetOutputLock(live_, locked != agreed));
}

void EqualizerManager::SetOutputReset()
{
    KX_LOG("on %s\n", "EqualizerManager::SetOutputReset");
    const int answer = questions_.askThree
                           ? questions_.askThree(QStringLiteral("${empty_output_tips}"),
                                                 {QStringLiteral("${default}"), QStringLiteral("${cancel}"),
                                                  QStringLiteral("${emptied}")})
                           : 0;
    // Only 1 (default roles) and 2 (emptied roles) reset; anything else leaves the outputs alone,
    // including the 0 given when no three-way question is set.
    if (answer != 1 && answer != 2)
        return;
    // Tells the reset, for each bridge pair, whether this window has a bridge option for it.
    std::array<bool, kBridgePairs> bridgeOptions{};
    for (int p = 0; p < kBridgePairs; ++p)
        bridgeOptions[size_t(p)] = Ctl("ch_bridge_%d", p) != nullptr;
    Apply(edits::ResetOutputs(live_, Wire(), answer == 1 ? edits::ResetRoles::Default : edits::ResetRoles::Empty,
                              DelayUnitFromIndex(DelayUnitIndex()), bridgeOptions));
}

void EqualizerManager::SetOutputValue(int channel, const std::string &itemName)
{
    const std::optional<int32_t> role = RoleFromMenuItem(itemName);
    // An unknown menu item or an invalid output is only logged; the model and the wire stay
    // untouched.
    if (!IsValidOutput(channel) || !role) {
        KX_LOG("SetOutputValue channel %d selected value %s: no such output or role\n", channel, itemName.c_str());
        return;
    }
    Apply(edits::SetOutputValue(live_, Wire(), channel, *role));
}

void EqualizerManager::ShowLinkLock()
{
    // Both buttons show the model's flags, whatever the click left them at; linking disables every
    // output's synchronise control, and locking disables every role button.
    const bool linked = live_.linkMode == 1;
    const bool locked = live_.lockMode == 1;
    SetSelected(Ctl("btn_link_output"), linked);
    SetSelected(Ctl("btn_lock_output"), locked);
    for (int c = 0; c < kOutputCount; ++c) {
        if (QWidget *sync = Ctl("ch_synchronize_%d", c))
            sync->setEnabled(!linked);
        if (QWidget *role = Ctl("ch_output_btn_%d", c))
            role->setEnabled(!locked);
    }
}

void EqualizerManager::RefreshRoleViews(const edits::EditResult &result)
{
    if (result.Changed(View::Role))
        RebuildSpeakerPicture();
    if (result.Changed(View::Bridge))
        ShowBridges();
    if (result.Changed(View::LinkLock))
        ShowLinkLock();
    // The role, bridge and link views above are redrawn on their own marks. Responses are
    // recomputed only when the selection is marked, and then only for outputs whose bands,
    // crossover or bypass changed.
    if (!result.Changed(View::Selection))
        return;
    // Outputs changed wholesale (copies, new roles) draw their new response
    // when shown; the current one and its partner are redrawn with the selection.
    for (int c = 0; c < kOutputCount; ++c)
        if (result.Changed(c, View::Bands) || result.Changed(c, View::Crossover) || result.Changed(c, View::Bypass))
            if (!UpdateOutputResponse(live_, c))
                KX_LOG("response of output %d not computed\n", c);
    SetCurChannelChange(live_.currOutChannel);
}

void EqualizerManager::ShowBridges()
{
    // Any non-zero flag shows as bridged.
    for (int p = 0; p < kBridgePairs; ++p)
        SetSelected(Ctl("ch_bridge_%d", p), live_.bridge[size_t(p)] != 0);
}

} // namespace kx
