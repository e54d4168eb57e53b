/*
 * Decides, without widgets, what the forced-update window shows and starts at each event: Begin
 * starts a download, the worker's messages end it, and reconnections lead on to a factory reset or
 * to the finish. Four fields carry state across calls: the stage, whether a worker runs, whether a
 * reconnection is held, and whether the update is done. A reconnection that arrives while a worker
 * runs is only recorded. The next Failed, Replug or Rebooted clears the worker flag, and Settle
 * then merges the held continuation into that outcome's step.
 */
#include "update/forced_update_stages.h"

namespace kx {

namespace {

// Later fields win where both steps set them.
ForcedUpdateStages::Step Merge(ForcedUpdateStages::Step first, const ForcedUpdateStages::Step &then)
{
    if (then.tips)
        first.tips = then.tips;
    // A plain bool, so it is or-ed: a progress reset asked for by either step survives the merge.
    first.resetProgress = first.resetProgress || then.resetProgress;
    if (then.beginEnabled)
        first.beginEnabled = then.beginEnabled;
    if (then.leaveEnabled)
        first.leaveEnabled = then.leaveEnabled;
    // Work::None never overrides, so a continuation's StartFactoryReset wins over an outcome that
    // starts nothing.
    if (then.work != ForcedUpdateStages::Work::None)
        first.work = then.work;
    return first;
}

} // namespace

ForcedUpdateStages::Step ForcedUpdateStages::Begin(bool haveFirmwareFile)
{
    Step step;
    step.resetProgress = true;
    // A refusal still resets the progress and shows the no-file tip, but leaves both buttons as
    // they are.
    if (stage_ != Stage::Idle || workerRunning_ || !haveFirmwareFile) {
        step.tips = "${update_no_file}";
        return step;
    }
    stage_ = Stage::Download;
    workerRunning_ = true;
    // A reconnection held from an earlier run must not be replayed after this new download.
    reconnectHeld_ = false;
    step.tips = "${update_check_mcu}";
    step.beginEnabled = false;
    step.leaveEnabled = false;
    step.work = Work::StartDownload;
    return step;
}

ForcedUpdateStages::Step ForcedUpdateStages::Started()
{
    Step step;
    step.tips = "${update_start_mcu}";
    return step;
}

ForcedUpdateStages::Step ForcedUpdateStages::LoadFailed()
{
    // Nothing was started: the user may leave (the update button stays off,
    // the package cannot be run as it is).
    workerRunning_ = false;
    stage_ = Stage::Idle;
    Step step;
    step.tips = "${load_fw_fail}";
    step.leaveEnabled = true;
    return step;
}

ForcedUpdateStages::Step ForcedUpdateStages::Failed(bool factoryChecked)
{
    workerRunning_ = false;
    stage_ = Stage::Idle;
    Step step;
    step.tips = "${please_update_again}";
    step.beginEnabled = true;
    // Failed returns to Idle before Settle, so a held reconnection reaches Continue with stage
    // Idle. That sets done_ and enables both buttons, while the retry tip stays, because Continue
    // sets no tip in that case.
    return Settle(step, factoryChecked);
}

ForcedUpdateStages::Step ForcedUpdateStages::Replug(bool factoryChecked)
{
    // The stage stays Download, so the reconnection that follows, whether held or later, takes
    // Continue's Download branch.
    workerRunning_ = false;
    Step step;
    step.tips = "${please_plug_out_and_in}";
    return Settle(step, factoryChecked);
}

ForcedUpdateStages::Step ForcedUpdateStages::Rebooted(bool factoryChecked)
{
    workerRunning_ = false;
    Step step;
    step.tips = "${update_factory_reboot}";
    return Settle(step, factoryChecked);
}

ForcedUpdateStages::Step ForcedUpdateStages::Reconnected(bool factoryChecked)
{
    if (workerRunning_) {
        reconnectHeld_ = true;
        // An empty step changes nothing in the window.
        return {};
    }
    return Continue(factoryChecked);
}

ForcedUpdateStages::Step ForcedUpdateStages::Settle(Step step, bool factoryChecked)
{
    if (!reconnectHeld_)
        return step;
    reconnectHeld_ = false;
    return Merge(step, Continue(factoryChecked));
}

ForcedUpdateStages::Step ForcedUpdateStages::Continue(bool factoryChecked)
{
    Step step;
    if (stage_ == Stage::Download && factoryChecked) {
        step.tips = "${update_factory}";
        stage_ = Stage::FactoryReset;
        workerRunning_ = true;
        step.work = Work::StartFactoryReset;
        return step;  // the buttons stay off until the amplifier is back once more
    }
    if (stage_ == Stage::Download) {
        step.tips = "${update_finish}";
    } else {
        // Reached from FactoryReset, or from Idle when a held reconnection follows Failed; only
        // the first case gets the finish tip.
        done_ = true;
        if (stage_ == Stage::FactoryReset)
            step.tips = "${update_finish}";
    }
    step.beginEnabled = true;
    step.leaveEnabled = true;
    stage_ = Stage::Idle;
    return step;
}

} // namespace kx
