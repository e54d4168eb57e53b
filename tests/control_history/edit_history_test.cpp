// The history of steps: what joins one step, what is forgotten, and what a
// step puts back.
#include "control/history/edit_history.h"

#include <gtest/gtest.h>

namespace kx::history {
namespace {

// Takes the set by value, so the caller's copy stays untouched.
ParameterValues WithGain(ParameterValues v, int output, float db)
{
    v.channels[size_t(output)].gain = db;
    return v;
}

// Keeps live as the controller would: each edit is recorded, and each undo or redo applies its
// target and then tells the history through Follow.
struct History : ::testing::Test {
    const ParameterValues start = ParameterSet();
    // Uses the default step limit; only the bound test sets its own.
    EditHistory history{EditHistory::kDefaultMaxSteps};
    ParameterValues live = start;

    // Reset gives the history its starting point; without it an undo would have no state to return
    // to.
    void SetUp() override { history.Reset(start); }
    void Edit(ParameterValues v, uint64_t gesture = EditHistory::kNoGesture)
    {
        live = v;
        history.Record(live, gesture);
    }
    bool Undo()
    {
        const auto target = history.Undo(live);
        if (target) {
            live = *target;
            history.Follow(live);
        }
        return target.has_value();
    }
    bool Redo()
    {
        const auto target = history.Redo(live);
        if (target) {
            live = *target;
            history.Follow(live);
        }
        return target.has_value();
    }
};

TEST_F(History, TheMovesOfOneGestureAreOneStep)
{
    // Two hundred moves with gesture 7 end at -0.1 × 200 = -20 dB, yet they record one step.
    for (int move = 1; move <= 200; ++move)
        Edit(WithGain(live, 2, -0.1f * float(move)), 7);
    EXPECT_EQ(history.UndoSteps(), 1u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(live, start);
    ASSERT_TRUE(Redo());
    EXPECT_FLOAT_EQ(live.channels[2].gain, -20.0f);
}

TEST_F(History, EditsOutsideAGestureAndSeparateGesturesAreStepsOfTheirOwn)
{
    // Two edits without a gesture, then gestures 4 and 5, make four steps; one undo returns the
    // state before gesture 5, -3 dB.
    Edit(WithGain(live, 2, -1.0f));
    Edit(WithGain(live, 2, -2.0f));
    Edit(WithGain(live, 2, -3.0f), 4);
    Edit(WithGain(live, 2, -4.0f), 5);
    EXPECT_EQ(history.UndoSteps(), 4u);
    ASSERT_TRUE(Undo());
    EXPECT_FLOAT_EQ(live.channels[2].gain, -3.0f);
}

TEST_F(History, ADragBackToWhereItStartedLeavesNothingToUndo)
{
    Edit(WithGain(live, 1, -1.0f));
    // Gesture 9 ends where it began (0 dB on output 4), so only the first edit counts as a step.
    Edit(WithGain(live, 4, -5.0f), 9);
    Edit(WithGain(live, 4, 0.0f), 9);
    EXPECT_EQ(history.UndoSteps(), 1u);
}

TEST_F(History, ANewEditDropsWhatWasUndoneButAnEditThatChangesNoTuningKeepsIt)
{
    Edit(WithGain(live, 0, -1.0f));
    Edit(WithGain(live, 0, -2.0f));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(history.RedoSteps(), 1u);

    ParameterValues volume = live;
    volume.mainVolume = -30;  // not part of the tuning
    // The main volume is outside the tuning, so this edit leaves the undone step available for
    // redo.
    Edit(volume);
    EXPECT_EQ(history.RedoSteps(), 1u);

    Edit(WithGain(live, 5, -3.0f));
    EXPECT_EQ(history.RedoSteps(), 0u);
    EXPECT_FALSE(Redo());
    // The first edit plus the new one; the undone step is gone.
    EXPECT_EQ(history.UndoSteps(), 2u);
}

TEST_F(History, UndoKeepsWhatTheAmplifierReportedAfterTheStep)
{
    Edit(WithGain(live, 3, -6.0f));
    live.channels[3].mute = 1;
    live.channels[6].gain = -9.0f;
    // Mute on output 3 and gain on output 6 arrive after the step, as amplifier reports would, and
    // Follow takes them in.
    history.Follow(live);
    ASSERT_TRUE(Undo());
    // Undo reverts only what the step changed: output 3's gain returns to 0 while the later values
    // stay.
    EXPECT_EQ(live.channels[3].gain, 0.0f);
    EXPECT_EQ(live.channels[3].mute, 1);
    EXPECT_EQ(live.channels[6].gain, -9.0f);
}

TEST(EditHistoryBound, TheOldestStepsGiveWayAndNoMoreMemoryIsTaken)
{
    EditHistory history(5);
    ParameterValues live = ParameterSet();
    history.Reset(live);
    for (int i = 1; i <= 1000; ++i) {
        // Gain cycles through 100 values, but the delay grows on every pass, so each of the 1000
        // records differs from the last and is a step.
        live = WithGain(live, 0, -0.5f * float(i % 100 + 1));
        live.channels[1].delay = 0.01f * float(i);
        history.Record(live, EditHistory::kNoGesture);
    }
    // Only the five newest steps are kept.
    EXPECT_EQ(history.UndoSteps(), 5u);
    EXPECT_EQ(history.HeldSteps(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto target = history.Undo(live);
        ASSERT_TRUE(target);
        live = *target;
        history.Follow(live);
    }
    EXPECT_FALSE(history.Undo(live));
    // Five undos from edit 1000 lead to the state after edit 995, and a sixth finds nothing.
    EXPECT_FLOAT_EQ(live.channels[1].delay, 0.01f * 995.0f);  // the state after edit 995
    // Starting again reuses what the history holds.
    history.Reset(live);
    history.Record(WithGain(live, 7, -1.0f), EditHistory::kNoGesture);
    EXPECT_EQ(history.HeldSteps(), 5u);
}

} // namespace
} // namespace kx::history
