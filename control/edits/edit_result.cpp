/*
 * Merges and queries EditResults: commands concatenate in order, and the view bits of each output
 * and the global bits combine by OR.
 */
#include "control/edits/edit_result.h"

#include <algorithm>

namespace kx::edits {

void EditResult::Append(const EditResult &later)
{
    commands_.insert(commands_.end(), later.commands_.begin(), later.commands_.end());
    for (size_t i = 0; i < outputs_.size(); ++i)
        outputs_[i] |= later.outputs_[i];
    global_ |= later.global_;
}

bool EditResult::Changed(View view) const
{
    return Has(global_, view) ||
           std::any_of(outputs_.begin(), outputs_.end(), [view](uint32_t o) { return Has(o, view); });
}

bool EditResult::Empty() const
{
    // An edit that marks a view without sending anything is not empty.
    return commands_.empty() && global_ == 0 &&
           std::all_of(outputs_.begin(), outputs_.end(), [](uint32_t o) { return o == 0; });
}

} // namespace kx::edits
