/*
 * Applies crossover edits of the current output to its partner and its synchronise group.
 * Frequency, slope and type edits go through ApplyToGroup with a lambda that stores one setting,
 * while a dragged handle stores and sends each output in turn in its own order. Side picks the
 * high-pass or low-pass filter of an output by the highPass flag. LimitFilterFrequency clamps to
 * the frequency range and checks only against the current output's other filter, not the group's.
 */
#include "control/edits/crossover_edits.h"

#include <algorithm>

#include "control/edits/edit_group.h"
#include "control/edits/set_commands.h"

namespace kx::edits {
namespace {

CrossoverFilter &Side(ParameterSet &set, int output, bool highPass)
{
    Crossover &x = set.channels[size_t(output)].crossover;
    return highPass ? x.hp : x.lp;
}

// The current output, its partner and the group take the change; the group
// members' filters go out first, then the current output's and the partner's.
template <typename Store>
EditResult ApplyToGroup(ParameterSet &set, bool highPass, Store store)
{
    EditResult r;
    const int c = set.currOutChannel;
    // The current output is stored first and its partner next; when the current output is also a
    // group member, the loop stores and sends it too, so its filter goes out there and again after
    // the loop.
    store(Side(set, c, highPass));
    r.Mark(c, View::Crossover);
    const int partner = PartnerOf(set, c);
    if (partner != kNoPartner) {
        store(Side(set, partner, highPass));
        r.Mark(partner, View::Crossover);
    }
    for (int m : SyncMembers(set, c)) {
        store(Side(set, m, highPass));
        r.Mark(m, View::Crossover);
        r.Send(FilterCommand(set, m, highPass));
    }
    r.Send(FilterCommand(set, c, highPass));
    if (partner != kNoPartner)
        r.Send(FilterCommand(set, partner, highPass));
    return r;
}

} // namespace

int LimitFilterFrequency(const ParameterSet &set, bool highPass, int hz)
{
    hz = std::clamp(hz, kMinFrequency, kMaxFrequency);
    if (!IsValidOutput(set.currOutChannel))
        return hz;
    const Crossover &x = set.channels[size_t(set.currOutChannel)].crossover;
    // Example: low-pass at 3000 Hz and a high-pass request of 5000 gives 3000; a low-pass request
    // below the high-pass corner is raised to it the same way.
    if (highPass && x.lp.fs() < hz)
        hz = x.lp.fs();
    if (!highPass && x.hp.fs() > hz)
        hz = x.hp.fs();
    return hz;
}

EditResult SetFilterFrequency(ParameterSet &set, bool highPass, int hz)
{
    if (!IsValidOutput(set.currOutChannel))
        return {};
    hz = LimitFilterFrequency(set, highPass, hz);
    return ApplyToGroup(set, highPass, [hz](CrossoverFilter &f) { f.SetFrequency(hz); });
}

EditResult SetFilterSlope(ParameterSet &set, bool highPass, int slope)
{
    const int c = set.currOutChannel;
    // Only the current output's value is compared, so repeating it is no edit even when other
    // members differ.
    if (!IsValidOutput(c) || slope < 0 || slope == Side(set, c, highPass).slope())
        return {};
    return ApplyToGroup(set, highPass, [slope](CrossoverFilter &f) { f.SetSlope(slope); });
}

EditResult SetFilterType(ParameterSet &set, bool highPass, int type)
{
    const int c = set.currOutChannel;
    if (!IsValidOutput(c) || type < 0 || type == Side(set, c, highPass).type())
        return {};
    // An odd slope already stored stays; the design rounds it up for type 2.
    return ApplyToGroup(set, highPass, [type](CrossoverFilter &f) { f.SetType(type); });
}

EditResult DragFilterHandle(ParameterSet &set, bool highPass, int hz)
{
    EditResult r;
    const int c = set.currOutChannel;
    if (!IsValidOutput(c))
        return r;
    // Unlike ApplyToGroup, the frequency is neither clamped nor limited, and each output is sent
    // right after it is stored: current output, other members, then the partner.
    auto store = [&](int output) {
        Side(set, output, highPass).SetFrequency(hz);
        r.Mark(output, View::Crossover);
        r.Send(FilterCommand(set, output, highPass));
    };
    store(c);
    for (int m : SyncMembers(set, c))
        if (m != c)
            store(m);
    if (const int partner = PartnerOf(set, c); partner != kNoPartner)
        store(partner);
    return r;
}

} // namespace kx::edits
