#pragma once
// Undo and redo of the tuning, one step per edit the user made.
//
// A step is the tuning before and after an edit. Edits of one gesture (a
// drag on the curve or a slider, a burst of wheel turns) join one step.
// Undoing a step restores only the pieces of the tuning that step changed,
// on top of the set as it is now, so what the amplifier reported after the
// step stays.
//
// Memory: at most `maxSteps` steps of two ParameterValues each (about
// 19 KB per step; 100 steps below 2 MB), allocated as the history first
// grows and reused after that: nothing grows once the bound is reached.
#include "model/parameter_set.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kx::history {

class EditHistory {
public:
    static constexpr size_t kDefaultMaxSteps = 100;
    // A gesture id of 0 is no gesture: the edit is a step of its own.
    static constexpr uint64_t kNoGesture = 0;

    explicit EditHistory(size_t maxSteps = kDefaultMaxSteps);

    // Forgets every step; the next one starts from `now`.
    void Reset(const ParameterValues &now);
    // The set changed without an edit of the user's (the amplifier reported
    // a value, the history moved it): the next step starts from `now`.
    void Follow(const ParameterValues &now);
    // An edit left the set as `now`. A change of the tuning becomes a step,
    // or joins the last step when both belong to the same gesture; either
    // way the steps undone before are gone. An edit that changed no tuning
    // is no step and keeps them.
    void Record(const ParameterValues &now, uint64_t gesture);

    // The set `now` with the last step taken back / the step undone last
    // made again; nullopt when there is none. The history counts the step
    // as undone (redone): the caller makes the set this value and then
    // calls Follow with it.
    [[nodiscard]] std::optional<ParameterValues> Undo(const ParameterValues &now);
    [[nodiscard]] std::optional<ParameterValues> Redo(const ParameterValues &now);

    size_t UndoSteps() const { return done_; }
    size_t RedoSteps() const { return count_ - done_; }
    size_t MaxSteps() const { return maxSteps_; }
    // Steps the history has memory for (never more than MaxSteps).
    size_t HeldSteps() const { return steps_.size(); }
    // Bytes one step keeps.
    static constexpr size_t kStepBytes = 2 * sizeof(ParameterValues);

private:
    struct Step {
        ParameterValues before, after;
        uint64_t gesture = kNoGesture;
    };
    Step &At(size_t i) { return steps_[(first_ + i) % maxSteps_]; }
    // A slot for one more step after the ones done; the oldest gives way
    // when the history is full.
    Step &Push();

    size_t maxSteps_;
    std::vector<Step> steps_;  // ring; grows to maxSteps_, never beyond
    size_t first_ = 0;         // oldest step
    size_t count_ = 0;         // steps held
    size_t done_ = 0;          // of them, not undone
    ParameterValues base_{};   // where the next step starts
};

} // namespace kx::history
