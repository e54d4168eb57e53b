// Read-back of what the amplifier says about roles, link, lock and bridges.
// The live set shows it (and the partners follow); a stored scene's set
// only keeps it.
#include "control/equalizer_manager.h"

#include "control/edits/reported_roles.h"
#include "link/command_data.h"
#include "link/reply_records.h"
#include "platform/log/diag_log.h"

#include <span>

namespace kx {

// Each reply runs the matching ApplyReported edit on the set its scene names, telling it whether
// that is the live set, and the result goes through Apply; the record is freed at the end for
// every id.
void EqualizerManager::ReadDspRoleValue(PostedMessage &msg)
{
    using edits::ReportFor;
    const unsigned id = static_cast<unsigned>(msg.wParam);
    MessageRecord *record = msg.record.get();
    auto target = [this](const ParameterSet *set) { return set == &live_ ? ReportFor::Live : ReportFor::StoredScene; };

    switch (id) {
    case dsp::CH_TYPE:
        if (const auto *r = dynamic_cast<const ChannelValueReply *>(record)) {
            ParameterSet *set = SetForScene(r->scene);
            // Unknown scenes or outputs are dropped without a log.
            if (!set || !IsValidOutput(r->channel))
                break;
            if (set == &live_)
                KX_LOG("DSP_CH_TYPE ch(%d), type(%d)\n", r->channel, r->value);
            // Only the live set's role is logged; the edit runs for every valid set.
            Apply(edits::ApplyReportedRole(*set, r->channel, r->value, target(set)));
        }
        break;
    case dsp::CH_LINK:
        if (const auto *r = dynamic_cast<const LinkReply *>(record))
            if (ParameterSet *set = SetForScene(r->scene))
                Apply(edits::ApplyReportedLink(*set, r->link == 1, target(set)));
        break;
    case dsp::CH_LOCK:
        if (const auto *r = dynamic_cast<const LockReply *>(record))
            if (ParameterSet *set = SetForScene(r->scene))
                Apply(edits::ApplyReportedLock(*set, r->lock == 1, target(set)));
        break;
    case dsp::OUPUT_BRIDGE:
        if (const auto *r = dynamic_cast<const OutputBridgeReply *>(record))
            if (ParameterSet *set = SetForScene(r->scene))
                Apply(edits::ApplyReportedBridges(*set, std::span<const uint8_t>(r->bridges.data(), r->count),
                                                  target(set)));
        break;
    default:
        break;
    }
    msg.record.reset();
}

} // namespace kx
