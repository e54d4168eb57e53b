// Input source and input routing: the source list, the per-output input
// options, the output bridge, and the main-volume poll a source switch starts.
#include "control/equalizer_manager.h"

#include "control/channel_text.h"
#include "control/edits/bridge_edits.h"
#include "control/edits/input_edits.h"
#include "link/send_command.h"
#include "model/input_sources.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <QComboBox>
#include <QListView>

namespace kx {

namespace {

constexpr int kRoutingRows = kUsedInputRows;  // option_ch_in0..3 per output

void HideHiddenSources(QWidget *list)
{
    auto *combo = qobject_cast<QComboBox *>(list);
    auto *view = combo ? qobject_cast<QListView *>(combo->view()) : nullptr;
    if (!view)
        return;
    for (const InputSource &s : InputSources())
        if (s.code < combo->count())
            view->setRowHidden(s.code, !s.offered);
}

} // namespace

void EqualizerManager::InitInputControls()
{
    HideHiddenSources(Ctl("btn_input_source"));
    for (int c = 0; c < kOutputCount; ++c) {
        for (const char *box : {"input_123_%d", "input_456_%d"})
            if (QWidget *w = Ctl(box, c))
                w->setVisible(false);
    }
    ShowSource();
    ShowRouting();
}

void EqualizerManager::ShowSource()
{
    SetCurSel(Ctl("btn_input_source"), live_.source);
}

void EqualizerManager::ShowRouting()
{
    const int rows = InputChannelsOfSource(live_.source);
    for (int c = 0; c < kOutputCount; ++c)
        for (int i = 0; i < kRoutingRows; ++i) {
            QWidget *option = Ctl(QString::asprintf("option_ch_in%d_%d", i, c));
            if (!option)
                continue;
            const bool offered = i < rows;
            const int32_t mask = live_.inputs[size_t(live_.source)][size_t(c)];
            SetSelected(option, offered && ((mask >> i) & 1));
            option->setVisible(offered);
            option->setEnabled(offered);
        }
}

void EqualizerManager::SetInputSource()
{
    const int source = CurSel(Ctl("btn_input_source"));
    KX_LOG("EqualizerManager::SetInputSource %d\n", source);
    const edits::EditResult r = edits::SelectSource(live_, source);
    if (r.Empty())
        return;
    RefreshViews(r);
    RecordEdit();
    if (!connected_)
        return;  // stored and shown; the read-back after connecting brings the amplifier's
    // Through the worker like every edit: the window never waits for the
    // amplifier, and the switch keeps its place among queued edits.
    if (!QueueCommand(*link_, edits::SourceSwitchCommand(live_)))
        KX_LOG("DSP_SOURCE_SWITCH was not sent\n");
    if (hooks_.startVolumePoll)
        hooks_.startVolumePoll();
}

void EqualizerManager::SetInputIn(int input, int output)
{
    KX_LOG("SetInputIn in %d out %d\n", input, output);
    QWidget *option = Ctl(QString::asprintf("option_ch_in%d_%d", input, output));
    const bool on = option ? IsSelected(option) : false;
    const edits::EditResult r = edits::SetInputRoute(live_, Wire(), input, output, on);
    if (!r.Empty())
        KX_LOG("outCh %d input = 0x%x\n", output, unsigned(live_.inputs[size_t(live_.source)][size_t(output)]));
    Apply(r);
    ShowRouting();  // a refused click leaves the option as the model says
}

void EqualizerManager::PollMainVolume()
{
    if (!QueueCommand(*link_, cmd::Get_Volume()))
        KX_LOG("main volume read not queued\n");
}

void EqualizerManager::ToggleOutputBridge(int pair)
{
    KX_LOG("EqualizerManager::ToggleOutputBridge %d\n", pair);
    if (pair < 0 || pair >= kBridgePairs)
        return;
    // The click flips what the option showed, which is the model's flag.
    SetOutputBridge(pair, live_.bridge[size_t(pair)] == 0);
}

void EqualizerManager::SetOutputBridge(int pair, bool on)
{
    if (pair < 0 || pair >= kBridgePairs)
        return;
    QWidget *option = Ctl("ch_bridge_%d", pair);
    edits::EditResult r =
        edits::SetOutputBridge(live_, Wire(), pair, on, DelayUnitFromIndex(DelayUnitIndex()), option != nullptr);
    r.Send(edits::BridgeFlagsCommand(live_));
    Apply(r);
}

} // namespace kx
