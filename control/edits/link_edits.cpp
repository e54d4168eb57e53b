/*
 * Handles link mode, output lock and copying one output's settings onto another. LinkOn switches
 * lock and link on, computes partners, copies each pair's equaliser, crossover and bypass in the
 * direction role order picks, and sends the linked pairs last. LinkOff, RefuseLink and
 * SetOutputLock share EndLinkMode, which clears the partners and marks the selection stale.
 * CopyOutputSettings stores values and marks views but sends nothing; each caller sends what it
 * needs.
 */
#include "control/edits/link_edits.h"

#include <cmath>
#include <vector>

#include "control/edits/channel_edits.h"
#include "control/edits/role_rules.h"
#include "platform/log/diag_log.h"

namespace kx::edits {
namespace {

CommandData LockCommand(const ParameterSet &set) { return cmd::DSP_CH_LOCK(set.scene, set.lockMode ? 1 : 0); }

CommandData LinkOffCommand(const ParameterSet &set) { return cmd::DSP_CH_LINK(set.scene, 0, {}); }

// Link mode over: no partners; the window shows it and selects again.
void EndLinkMode(ParameterSet &set, EditResult &r)
{
    set.linkMode = 0;
    ClearLinkPartners(set);
    r.MarkGlobal(View::LinkLock | View::Selection);
}

int Tenths(float db) { return int(std::lround(double(db) * 10.0)); }

} // namespace

EditResult CopyOutputSettings(ParameterSet &set, int from, int to)
{
    EditResult r;
    if (!IsValidOutput(from) || !IsValidOutput(to) || from == to)
        return r;
    KX_LOG("copy out config from %d to %d\n", from, to);
    // Copies only as many bands as the target has in use, reading them from the source's full band
    // list.
    const std::span<const EqBand> source = set.Bands(from);
    const std::span<EqBand> target = set.BandsInUse(to);
    for (size_t i = 0; i < target.size(); ++i)
        target[i] = source[i];
    const Crossover &a = set.channels[size_t(from)].crossover;
    Crossover &b = set.channels[size_t(to)].crossover;
    // The filters are copied through their setters, type first, rather than assigned whole.
    b.hp.SetType(a.hp.type());
    b.lp.SetType(a.lp.type());
    b.hp.SetFrequency(a.hp.fs());
    b.lp.SetFrequency(a.lp.fs());
    b.hp.SetSlope(a.hp.slope());
    b.lp.SetSlope(a.lp.slope());
    set.channels[size_t(to)].bypass = set.channels[size_t(from)].bypass;
    r.Mark(to, View::Bands | View::Crossover | View::Bypass);
    return r;
}

EditResult LinkOn(ParameterSet &set, const WireFormat &wire, LinkCopy copy, DelayUnit unit)
{
    EditResult r;
    set.linkMode = 1;
    // Link mode forces lock on, and the lock command goes out before anything else the link sends.
    set.lockMode = 1;
    r.MarkGlobal(View::LinkLock | View::Selection);
    r.Send(LockCommand(set));
    ComputeLinkPartners(set);

    std::vector<ChannelPair> pairs;
    for (int a = 0; a < kOutputCount; ++a) {
        // Only true link partners: a bridged pair is not a link pair.
        const int b = set.linkOutputs[size_t(a)];
        if (!IsValidOutput(b))
            continue;
        const int32_t roleA = set.outputs[size_t(a)], roleB = set.outputs[size_t(b)];
        // Role order decides the direction: with LeftToRight, a copies onto b only when its role
        // number is lower, otherwise only when it is higher; equal roles copy in neither
        // direction.
        const bool copies = copy == LinkCopy::LeftToRight ? roleA < roleB : roleA > roleB;
        if (!copies)
            continue;
        r.Append(CopyOutputSettings(set, a, b));
        pairs.push_back({uint8_t(a), uint8_t(b)});
        // The partner's own gain goes out with it (nothing moves by 0 dB).
        r.Append(SetOutputGain(set, wire, a, Tenths(set.channels[size_t(a)].gain), {false, true}));
    }

    // The current output's gain view is marked and its delay resent at its own value, without
    // propagation.
    const int c = set.currOutChannel;
    if (IsValidOutput(c)) {
        r.Mark(c, View::Gain);
        r.Append(SetOutputDelay(set, c, set.channels[size_t(c)].delay, unit, false));
    }
    // Only the pairs that were copied go into the link command.
    r.Send(cmd::DSP_CH_LINK(set.scene, 1, pairs));
    return r;
}

EditResult LinkOff(ParameterSet &set)
{
    EditResult r;
    EndLinkMode(set, r);
    set.lockMode = 0;
    r.Send(LockCommand(set));
    r.Send(LinkOffCommand(set));
    return r;
}

EditResult RefuseLink(ParameterSet &set)
{
    // In link mode refusing is a full LinkOff, lock included; otherwise the link-off command is
    // still sent and the lock is left as it is.
    if (set.linkMode == 1)
        return LinkOff(set);
    EditResult r;
    EndLinkMode(set, r);
    r.Send(LinkOffCommand(set));
    return r;
}

EditResult SetOutputLock(ParameterSet &set, bool on)
{
    EditResult r;
    set.lockMode = on ? 1 : 0;
    r.MarkGlobal(View::LinkLock);
    // Unlocking also ends link mode; locking leaves link mode and partners untouched.
    if (!on) {
        if (set.linkMode == 1) {
            EndLinkMode(set, r);
            r.Send(LinkOffCommand(set));
        }
        r.MarkGlobal(View::Selection);
    }
    r.Send(LockCommand(set));
    return r;
}

} // namespace kx::edits
