// Undo, redo and the A/B slots. The history keeps what each edit changed in
// the tuning; taking a step back, making it again or switching to a slot is
// one more move of the live set, sent as the commands of what differs.
#include "control/equalizer_manager.h"

#include "control/edit_input.h"
#include "control/history/tuning.h"
#include "curve/response.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QTimer>

namespace kx {
using edits::View;

namespace {

// How long a switch may take before the window stops waiting for it (the
// worker gives up on a reply after kReplyTimeoutMs anyway).
constexpr std::chrono::seconds kSwitchWaitLimit{30};

QString SlotName(int slot) { return slot == 0 ? QStringLiteral("A") : QStringLiteral("B"); }

bool ValidSlot(int slot) { return slot >= 0 && slot < EqualizerManager::kTuningSlots; }

} // namespace

void EqualizerManager::RecordEdit()
{
    if (applyingReport_)
        history_.Follow(live_);
    else
        history_.Record(live_, editInput_->Gesture());
}

void EqualizerManager::ResetHistory()
{
    history_.Reset(live_);
}

bool EqualizerManager::TransferRunning() const
{
    return readThread_.running.load() || sceneWorker_.Running() || factoryThread_.running.load();
}

int EqualizerManager::MoveTuning(const ParameterValues &target, history::Packing packing)
{
    ParameterSet next = live_;
    static_cast<ParameterValues &>(next) = target;
    const edits::EditResult r = history::TuningChange(live_, next, Wire(), packing);
    static_cast<ParameterValues &>(live_) = target;
    const int sent = Send(r);
    RefreshViews(r);
    // The current output and its partner are recomputed with the curve.
    const int current = live_.currOutChannel, partner = EqPartner();
    for (int c = 0; c < kOutputCount; ++c)
        if (c != current && c != partner &&
            (r.Changed(c, View::Bands) || r.Changed(c, View::Crossover) || r.Changed(c, View::Bypass)))
            if (!UpdateOutputResponse(live_, c))
                KX_LOG("response of output %d not computed\n", c);
    ShowBypassFromOptions();
    UpdateEqualizer(-1);
    // As after picking a source: the amplifier's volume may differ per source.
    if (r.Changed(View::Source) && connected_ && hooks_.startVolumePoll)
        hooks_.startVolumePoll();
    return sent;
}

bool EqualizerManager::StepHistory(bool back)
{
    const char *what = back ? "undo" : "redo";
    KX_LOG("EqualizerManager::%s\n", back ? "Undo" : "Redo");
    if (TransferRunning()) {
        KX_LOG("no %s: a transfer is talking to the amplifier\n", what);
        return false;
    }
    const std::optional<ParameterValues> target = back ? history_.Undo(live_) : history_.Redo(live_);
    if (!target)
        return false;
    const int sent = MoveTuning(*target, history::Packing::AsEdits);
    history_.Follow(live_);
    KX_LOG("%s: %d commands; %zu steps to undo, %zu to redo\n", what, sent, history_.UndoSteps(),
           history_.RedoSteps());
    return true;
}

bool EqualizerManager::Undo() { return StepHistory(true); }
bool EqualizerManager::Redo() { return StepHistory(false); }

void EqualizerManager::StoreTuning(int slot)
{
    if (!ValidSlot(slot))
        return;
    tuningSlots_[size_t(slot)] = static_cast<const ParameterValues &>(live_);
    KX_LOG("tuning stored as %s\n", qUtf8Printable(SlotName(slot)));
    SetText(Ctl("edit_status"), FormatToken("${tuning_stored}", {SlotName(slot)}));
}

bool EqualizerManager::HasTuning(int slot) const
{
    return ValidSlot(slot) && tuningSlots_[size_t(slot)].has_value();
}

bool EqualizerManager::RecallTuning(int slot)
{
    KX_LOG("EqualizerManager::RecallTuning %d\n", slot);
    if (!HasTuning(slot))
        return false;
    if (TransferRunning()) {
        KX_LOG("tuning not recalled: a transfer is talking to the amplifier\n");
        return false;
    }
    ParameterValues target = live_;
    history::CopyTuning(target, *tuningSlots_[size_t(slot)]);
    // Commands queued before these go out first; the switch is over when
    // the worker has exchanged them all.
    const uint64_t exchanged = link_->WorkerExchanges();
    const uint64_t waiting = link_->QueuedCount();
    switchStart_ = std::chrono::steady_clock::now();
    lastSwitch_ = TuningSwitch{slot, MoveTuning(target, history::Packing::Fewest), 0.0, false};
    history_.Record(live_, history::EditHistory::kNoGesture);
    switchUntil_ = exchanged + waiting + uint64_t(lastSwitch_.commands);
    FinishTuningSwitch(++switchNumber_);
    return true;
}

bool EqualizerManager::TuningSwitchRunning() const
{
    return !lastSwitch_.done && link_->IsOpen() && link_->WorkerExchanges() < switchUntil_ &&
           std::chrono::steady_clock::now() - switchStart_ < kSwitchWaitLimit;
}

void EqualizerManager::FinishTuningSwitch(uint64_t number)
{
    if (number != switchNumber_)
        return;  // a later switch took over; it reports for both
    if (TuningSwitchRunning()) {
        QTimer::singleShot(1, Qt::PreciseTimer, editInput_.get(), [this, number] { FinishTuningSwitch(number); });
        return;
    }
    lastSwitch_.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - switchStart_).count();
    lastSwitch_.done = true;
    ShowTuningSwitch();
}

void EqualizerManager::ShowTuningSwitch()
{
    KX_LOG("tuning %s recalled: %d commands in %.1f ms\n", qUtf8Printable(SlotName(lastSwitch_.slot)),
           lastSwitch_.commands, lastSwitch_.ms);
    SetText(Ctl("edit_status"),
            FormatToken("${tuning_switched}", {SlotName(lastSwitch_.slot), QString::number(lastSwitch_.commands),
                                          QString::number(std::lround(lastSwitch_.ms))}));
}

} // namespace kx
