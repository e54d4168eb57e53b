/*
 * Turns level, mute, phase, delay, synchronise and global-switch edits into stored values plus an
 * EditResult of commands and stale views. Each public edit writes the ParameterSet first and then
 * builds its commands from the stored values, so what goes out matches the model after clamping or
 * quantising. Gain and delay spread to the synchronise group and then to the partner, each output
 * at most once through a done array, and a gain edit also levels the other subwoofer outputs.
 * Global switches share GlobalEdit, and mute and phase share SetOutputFlag through a member
 * pointer and a command function.
 */
#include "control/edits/channel_edits.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "control/edits/edit_group.h"
#include "control/edits/set_commands.h"

namespace kx::edits {
namespace {

// Output gain limits in whole tenths of a dB, the unit StoreGain clamps in; int() truncates the
// product toward zero.
constexpr int kMinGainTenths = int(kMinOutputGain * 10.0f);
constexpr int kMaxGainTenths = int(kMaxOutputGain * 10.0f);

// Rounds to the nearest tenth with halves away from zero: 1.25 dB is 12.5 tenths and gives 13.
int Tenths(float db) { return int(std::lround(double(db) * 10.0)); }

// One output's gain stored and sent; with unmute, its mute goes off and out.
void StoreGain(ParameterSet &set, const WireFormat &wire, int output, int tenths, bool unmute, EditResult &r)
{
    // Clamping in tenths and dividing by 10 keeps the stored gain on the 0.1 dB grid: 75 tenths
    // stores 7.5 dB.
    set.channels[size_t(output)].gain = float(std::clamp(tenths, kMinGainTenths, kMaxGainTenths)) / 10.0f;
    r.Send(TrimCommand(set, wire, output));
    r.Mark(output, View::Gain);
    if (unmute)
        r.Append(SetOutputMute(set, output, false));
}

// Quantising before storing means the command sent and any later delta computed from this output
// are in the unit's steps.
void StoreDelay(ParameterSet &set, int output, float ms, DelayUnit unit, EditResult &r)
{
    set.channels[size_t(output)].delay = QuantiseDelay(ms, unit);
    r.Mark(output, View::Delay);
    r.Send(DelayCommand(set, output));
}

// The other group members and the partner move by delta.
void PropagateDelay(ParameterSet &set, int output, float delta, DelayUnit unit, EditResult &r)
{
    // A zero delta moves nobody, so no group or partner command goes out.
    if (delta == 0.0f)
        return;
    // The edited output starts marked because it already has its value; marks also stop a partner
    // that is a group member from moving twice.
    std::array<bool, kOutputCount> done{};
    done[size_t(output)] = true;
    for (int m : SyncMembers(set, output)) {
        if (done[size_t(m)])
            continue;
        // Each member moves by delta from its own delay, keeping the offsets between members;
        // StoreDelay then quantises the sum.
        StoreDelay(set, m, set.channels[size_t(m)].delay + delta, unit, r);
        done[size_t(m)] = true;
    }
    const int partner = PartnerOf(set, output);
    if (partner != kNoPartner && !done[size_t(partner)])
        StoreDelay(set, partner, set.channels[size_t(partner)].delay + delta, unit, r);
}

// A device-wide setting already stored: its one command and its view.
EditResult GlobalEdit(View view, const CommandData &command)
{
    EditResult r;
    r.Send(command);
    r.MarkGlobal(view);
    return r;
}

// One output's on/off flag stored and sent.
EditResult SetOutputFlag(ParameterSet &set, int output, bool on, int32_t OutputChannel::*flag, View view,
                         CommandData (*command)(const ParameterSet &, int))
{
    EditResult r;
    if (!IsValidOutput(output))
        return r;
    set.channels[size_t(output)].*flag = on ? 1 : 0;
    r.Mark(output, view);
    r.Send(command(set, output));
    return r;
}

// A click: the other output of a bridged pair follows.
EditResult ClickOutputFlag(ParameterSet &set, int output, bool on, EditResult (*setFlag)(ParameterSet &, int, bool))
{
    EditResult r = setFlag(set, output, on);
    // output / 2 is the pair index and output ^ 1 the other output of the pair: output 5 is in
    // pair 2 and its twin is 4. The twin's commands follow the clicked output's.
    if (IsValidOutput(output) && set.bridge[size_t(output / 2)])
        r.Append(setFlag(set, output ^ 1, on));
    return r;
}

} // namespace

float ShownGain(float db)
{
    // Example: -1.37 dB is -14 tenths, -14 / 5 is -2 half-dB steps, shown as -1.0 dB; +1.37 dB
    // likewise shows +1.0 dB.
    return float(Tenths(db) / 5) * 0.5f;  // integer division truncates toward zero
}

EditResult SetMainVolume(ParameterSet &set, int db)
{
    set.mainVolume = std::clamp(db, kMinMainVolume, kMaxMainVolume);
    // The command carries the attenuation below the maximum, not the volume itself: a volume at
    // kMaxMainVolume sends 0.
    EditResult r = GlobalEdit(View::MainVolume, cmd::DSP_VOLUME(kMaxMainVolume - set.mainVolume));
    // The mute-off command goes out after the volume command.
    r.Append(SetMainMute(set, false));
    return r;
}

EditResult SetMainMute(ParameterSet &set, bool on)
{
    set.mainVolumeMute = on ? 1 : 0;
    return GlobalEdit(View::MainMute, cmd::DSP_MUTE(on ? 1 : 0));
}

EditResult SetAcc(ParameterSet &set, int value)
{
    set.acc = std::clamp(value, kMinAcc, kMaxAcc);
    return GlobalEdit(View::Acc, cmd::Set_Acc(set.acc));
}

EditResult SetAmpOn(ParameterSet &set, bool on)
{
    set.ampOn = on ? 1 : 0;
    // The amplifier command is a mute, so switching the amplifier on sends 0.
    return GlobalEdit(View::Switches, cmd::DSP_AMP_MUTE(on ? 0 : 1));
}

EditResult SetRemoteOutput(ParameterSet &set, int which, bool on)
{
    (which == 1 ? set.remote1On : set.remote2On) = on ? 1 : 0;
    // Both remote flags go out together, so the untouched one is resent with its stored value.
    return GlobalEdit(View::Switches, cmd::DSP_REM_OUT(set.remote1On ? 1 : 0, set.remote2On ? 1 : 0));
}

EditResult SetImpedance(ParameterSet &set, bool twoOhm)
{
    set.impedance = twoOhm ? 1 : 0;
    return GlobalEdit(View::Switches, cmd::DSP_SPK_OHM(twoOhm ? 1 : 0));
}

EditResult SetOutputGain(ParameterSet &set, const WireFormat &wire, int output, int tenths, GainOptions options)
{
    EditResult r;
    if (!IsValidOutput(output))
        return r;
    auto gainOf = [&set](int c) { return set.channels[size_t(c)].gain; };
    // The old gain is read before storing so delta is measured after clamping. Example: old 2.0
    // dB, request 35 tenths, stored 3.5, delta 1.5; a member at -1.0 dB gets Tenths(0.5) = 5, so
    // 0.5 dB.
    const float old = gainOf(output);
    StoreGain(set, wire, output, tenths, options.unmute, r);
    const float now = gainOf(output);
    // An unchanged gain, such as a request clamped back to the value already there, propagates
    // nothing unless force is set; LinkOn sets it to resend gains.
    if (now == old && !options.force)
        return r;
    const float delta = now - old;
    std::array<bool, kOutputCount> done{};
    done[size_t(output)] = true;
    for (int m : SyncMembers(set, output)) {
        if (done[size_t(m)])
            continue;
        // Members are clamped in StoreGain too, so one at a limit stops there and its offset to
        // the edited output shrinks.
        StoreGain(set, wire, m, Tenths(gainOf(m) + delta), false, r);
        done[size_t(m)] = true;
    }
    // A partner that is also in the group already moved by delta.
    const int partner = PartnerOf(set, output);
    if (partner != kNoPartner && !done[size_t(partner)])
        StoreGain(set, wire, partner, Tenths(gainOf(partner) + delta), false, r);
    // Every other subwoofer-role output takes the edited output's final gain exactly, not the
    // delta, and only those that differ get a command; this runs last, so a subwoofer already
    // moved as member or partner ends on the same gain.
    if (IsSubwooferRole(set.outputs[size_t(output)])) {
        for (int o = 0; o < kOutputCount; ++o)
            if (o != output && IsSubwooferRole(set.outputs[size_t(o)]) && gainOf(o) != now)
                StoreGain(set, wire, o, Tenths(now), false, r);
    }
    return r;
}

EditResult SetOutputMute(ParameterSet &set, int output, bool on)
{
    return SetOutputFlag(set, output, on, &OutputChannel::mute, View::Mute, MuteCommand);
}

EditResult SetOutputPhase(ParameterSet &set, int output, bool on)
{
    return SetOutputFlag(set, output, on, &OutputChannel::phase, View::Phase, PhaseCommand);
}

EditResult ClickOutputMute(ParameterSet &set, int output, bool on)
{
    return ClickOutputFlag(set, output, on, SetOutputMute);
}

EditResult ClickOutputPhase(ParameterSet &set, int output, bool on)
{
    return ClickOutputFlag(set, output, on, SetOutputPhase);
}

EditResult SetOutputDelay(ParameterSet &set, int output, float ms, DelayUnit unit, bool propagate)
{
    EditResult r;
    if (!IsValidOutput(output))
        return r;
    // Propagation uses the difference between quantised values, so the others move by what the
    // edited output actually moved.
    const float old = set.channels[size_t(output)].delay;
    StoreDelay(set, output, ms, unit, r);
    if (propagate)
        PropagateDelay(set, output, set.channels[size_t(output)].delay - old, unit, r);
    return r;
}

EditResult SetSpeakerDelay(ParameterSet &set, int output, float ms, DelayUnit unit)
{
    EditResult r;
    if (!IsValidOutput(output))
        return r;
    float &delay = set.channels[size_t(output)].delay;
    const float old = delay;
    // Unlike SetOutputDelay, the edited output is clamped to 0..kMaxOutputDelay but not quantised;
    // a non-finite value keeps the old delay and makes the delta 0.
    delay = std::isfinite(ms) ? std::clamp(ms, 0.0f, kMaxOutputDelay) : old;
    r.Mark(output, View::Delay);
    PropagateDelay(set, output, delay - old, unit, r);
    // The edited output's own command goes out after those of the outputs that followed it.
    r.Send(DelayCommand(set, output));
    return r;
}

EditResult SetSynchronize(ParameterSet &set, const WireFormat &wire, int output, bool on)
{
    EditResult r;
    if (!IsValidOutput(output))
        return r;
    auto &sync = set.syncFlags;
    sync[size_t(output)] = on ? 1 : 0;
    r.Mark(output, View::Sync);
    // Leaving only clears this output's flag; the other members keep theirs and nothing is sent.
    if (!on)
        return r;
    // The joining output's own filters, not the members', go out once per other member: with three
    // members that is four commands.
    for (int m : SyncMembers(set, output)) {
        if (m == output)
            continue;
        r.Send(FilterCommand(set, output, false));
        r.Send(FilterCommand(set, output, true));
    }
    // The bypass comes from the current output when it is valid, else from the joining one, and is
    // written to every member including its source.
    const int current = IsValidOutput(set.currOutChannel) ? set.currOutChannel : output;
    const uint8_t bypass = set.channels[size_t(current)].bypass;
    for (int m : SyncMembers(set, output)) {
        set.channels[size_t(m)].bypass = bypass;
        r.Mark(m, View::Bypass);
        r.Send(EqBypassCommand(set, m));
    }
    for (int m : SyncMembers(set, output)) {
        // Each member's gain is stored as ShownGain before its trim goes out, so model, display
        // and amplifier agree.
        set.channels[size_t(m)].gain = ShownGain(set.channels[size_t(m)].gain);
        r.Mark(m, View::Gain);
        r.Send(TrimCommand(set, wire, m));
    }
    return r;
}

} // namespace kx::edits
