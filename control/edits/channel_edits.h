#pragma once
// Edits of the level, mute, phase and delay settings and of the global
// switches. Each stores into the set, applies the propagation rules (the
// synchronise group, the partner, the subwoofer pair, the bridged pair) and
// returns the commands in the order they go out.
#include "control/channel_text.h"
#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

// Whole dB, clamped to -60..+6. Every change of the main volume also
// switches the main mute off.
EditResult SetMainVolume(ParameterSet &set, int db);
EditResult SetMainMute(ParameterSet &set, bool on);
// Clamped to kMinAcc..kMaxAcc.
EditResult SetAcc(ParameterSet &set, int value);
EditResult SetAmpOn(ParameterSet &set, bool on);
// Both remote outputs go out in one command.
EditResult SetRemoteOutput(ParameterSet &set, int which, bool on);
EditResult SetImpedance(ParameterSet &set, bool twoOhm);

struct GainOptions {
    bool unmute = false;  // the user typed the gain: the output is unmuted too
    bool force = false;   // propagate even when the gain did not change
};
// Gain in tenths of a dB, clamped to the output gain range. A change moves
// every other member of the synchronise group and the partner by the same
// amount, and gives the other subwoofer outputs the same gain.
EditResult SetOutputGain(ParameterSet &set, const WireFormat &wire, int output, int tenths, GainOptions options);

// One output's flag.
EditResult SetOutputMute(ParameterSet &set, int output, bool on);
EditResult SetOutputPhase(ParameterSet &set, int output, bool on);
// A click: the other output of a bridged pair follows.
EditResult ClickOutputMute(ParameterSet &set, int output, bool on);
EditResult ClickOutputPhase(ParameterSet &set, int output, bool on);

// The delay is made showable in `unit` first. With `propagate`, the other
// synchronise group members and the partner move by the same amount.
EditResult SetOutputDelay(ParameterSet &set, int output, float ms, DelayUnit unit, bool propagate);
// A delay typed or stepped in the speaker picture: stored as given (the
// caller limited it), the group and partner follow, then it is sent.
EditResult SetSpeakerDelay(ParameterSet &set, int output, float ms, DelayUnit unit);

// Joining sends the output's filters once per other member and gives every
// member the current output's EQ bypass; while a member, every member's
// gain goes out again as its edit shows it.
EditResult SetSynchronize(ParameterSet &set, const WireFormat &wire, int output, bool on);

// The gain an output's edit shows: truncated toward zero to 0.5 dB.
float ShownGain(float db);

} // namespace kx::edits
