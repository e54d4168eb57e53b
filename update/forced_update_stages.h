#pragma once
// What the forced-update window does at each step of an update, decided
// without widgets: the window feeds it the user's Begin, its workers'
// messages and the amplifier's reconnections, and shows what comes back.
//
//   idle --Begin--> download --1257--> idle
//                        \--1261--> waiting --reconnection--> finished (idle)
//                                         \ (factory option) --> factory reset --1240, reconnection--> done (idle)
//
// A reconnection while a worker still runs (the amplifier restarting as
// the tool ends, a cable pulled mid-download) is held until the worker's
// last message, then taken as if it came then: the outcome of the run is
// always shown before what the reconnection leads to.
#include <optional>
#include <string>

namespace kx {

class ForcedUpdateStages {
public:
    enum class Stage { Idle = 0, Download = 1, FactoryReset = 3 };
    enum class Work { None, StartDownload, StartFactoryReset };

    // What to show and start. Unset fields leave the window as it is.
    struct Step {
        std::optional<std::string> tips;     // token for update_tips
        bool resetProgress = false;
        std::optional<bool> beginEnabled;    // update_btn
        std::optional<bool> leaveEnabled;    // cancel_btn and closebtn
        Work work = Work::None;
    };

    Step Begin(bool haveFirmwareFile);
    Step Started();                      // 1259
    Step LoadFailed();                   // 1258
    Step Failed(bool factoryChecked);    // 1257
    Step Replug(bool factoryChecked);    // 1261
    Step Rebooted(bool factoryChecked);  // 1240
    Step Reconnected(bool factoryChecked);

    Stage CurrentStage() const { return stage_; }
    bool Done() const { return done_; }
    // A worker runs: the window may not be closed.
    bool Busy() const { return workerRunning_; }

private:
    Step Continue(bool factoryChecked);
    // After a worker's last message: a reconnection held meanwhile goes on.
    Step Settle(Step step, bool factoryChecked);

    Stage stage_ = Stage::Idle;
    bool done_ = false;
    bool workerRunning_ = false;
    bool reconnectHeld_ = false;
};

} // namespace kx
