/*
 * Applies the amplifier's reports of roles, link, lock and bridges to a parameter set. Each
 * function stores the reported value first. For a stored scene nothing further happens, while for
 * the live set it also marks the views to redraw, and the link and lock reports keep the link
 * partners and the other flag consistent.
 */
#include "control/edits/reported_roles.h"

#include "control/edits/role_rules.h"
#include "model/speaker_roles.h"
#include "platform/log/diag_log.h"

namespace kx::edits {

EditResult ApplyReportedRole(ParameterSet &set, int output, int32_t role, ReportFor target)
{
    EditResult r;
    // An out-of-range output index is ignored, with nothing stored.
    if (!IsValidOutput(output))
        return r;
    if (!FindSpeakerRole(role)) {
        KX_LOG("output %d reported unknown role %d, taken as empty\n", output, role);
        role = kRoleEmpty;
    }
    set.outputs[size_t(output)] = role;
    if (target == ReportFor::Live)
        r.Mark(output, View::Role);
    return r;
}

EditResult ApplyReportedLink(ParameterSet &set, bool on, ReportFor target)
{
    EditResult r;
    // The flag is stored before the target is checked, so a stored scene keeps it as well.
    set.linkMode = on ? 1 : 0;
    if (target == ReportFor::StoredScene)
        return r;
    if (on) {
        set.lockMode = 1;
        // Partners come from the roles held at this moment; a role reported later does not
        // recompute them.
        ComputeLinkPartners(set);
    } else {
        ClearLinkPartners(set);
    }
    r.MarkGlobal(View::LinkLock | View::Selection);
    return r;
}

EditResult ApplyReportedLock(ParameterSet &set, bool on, ReportFor target)
{
    EditResult r;
    set.lockMode = on ? 1 : 0;
    if (target == ReportFor::StoredScene)
        return r;
    if (!on && set.linkMode == 1) {
        set.linkMode = 0;
        ClearLinkPartners(set);
        // The unlink goes out with an empty pair list, and only when the set was linked.
        r.Send(cmd::DSP_CH_LINK(set.scene, 0, {}));
    }
    r.MarkGlobal(View::LinkLock | View::Selection);
    return r;
}

EditResult ApplyReportedBridges(ParameterSet &set, std::span<const uint8_t> flags, ReportFor target)
{
    EditResult r;
    // Bytes beyond the set's pairs are ignored, and pairs beyond the reported bytes keep their
    // flag.
    for (size_t p = 0; p < flags.size() && p < set.bridge.size(); ++p)
        set.bridge[p] = flags[p] != 0 ? 1 : 0;
    if (target == ReportFor::Live)
        r.MarkGlobal(View::Bridge | View::Selection);
    return r;
}

} // namespace kx::edits
