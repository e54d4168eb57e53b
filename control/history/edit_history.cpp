/*
 * Keeps undo steps in a ring of slots starting at first_. Of the count_ steps held, the first
 * done_ are not undone. Record adds a step against base_ or extends the last one. Undo and Redo
 * move done_ and replay only the pieces that step changed onto the caller's set.
 */
#include "control/history/edit_history.h"

#include "control/history/tuning.h"

#include <algorithm>

namespace kx::history {

// A bound of 0 becomes 1, so the modulo in At and Push never divides by zero.
EditHistory::EditHistory(size_t maxSteps) : maxSteps_(std::max<size_t>(maxSteps, 1)) {}

void EditHistory::Reset(const ParameterValues &now)
{
    first_ = count_ = done_ = 0;
    base_ = now;
}

void EditHistory::Follow(const ParameterValues &now)
{
    base_ = now;
}

EditHistory::Step &EditHistory::Push()
{
    count_ = done_;  // what was undone cannot be redone after a new edit
    // The ring is full, so the oldest step gives way. With maxSteps_ 3, first_ 0 and three steps
    // done, first_ becomes 1 and the new step reuses slot 0.
    if (count_ == maxSteps_) {
        first_ = (first_ + 1) % maxSteps_;
        --count_;
        --done_;
    }
    const size_t slot = (first_ + count_) % maxSteps_;
    // Slots fill in order while the ring first grows, so a new slot is appended only when it is
    // exactly one past the end.
    if (slot == steps_.size())
        steps_.emplace_back();
    ++count_;
    ++done_;
    return steps_[slot];
}

void EditHistory::Record(const ParameterValues &now, uint64_t gesture)
{
    if (!TuningDiffers(base_, now)) {
        base_ = now;
        return;
    }
    // Joining also needs no steps undone (done_ == count_). A gesture therefore never extends a
    // step that was taken back.
    const bool joins = gesture != kNoGesture && done_ > 0 && done_ == count_ && At(done_ - 1).gesture == gesture;
    if (joins) {
        Step &last = At(done_ - 1);
        last.after = now;
        // A drag that came back to where it started leaves nothing to undo.
        if (!TuningDiffers(last.before, last.after))
            count_ = --done_;
    } else {
        Step &step = Push();
        step.before = base_;
        step.after = now;
        step.gesture = gesture;
    }
    base_ = now;
}

std::optional<ParameterValues> EditHistory::Undo(const ParameterValues &now)
{
    if (done_ == 0)
        return std::nullopt;
    const Step &step = At(--done_);
    ParameterValues target = now;
    ReplayStep(target, step.after, step.before);
    return target;
}

std::optional<ParameterValues> EditHistory::Redo(const ParameterValues &now)
{
    if (done_ == count_)
        return std::nullopt;
    const Step &step = At(done_++);
    ParameterValues target = now;
    ReplayStep(target, step.before, step.after);
    return target;
}

} // namespace kx::history
