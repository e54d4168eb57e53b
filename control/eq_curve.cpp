// The curve control's side of the equaliser: what a drag on it changes, and
// UpdateEqualizer, which recomputes the responses and hands the curve what
// it draws.
#include "control/eq_controls.h"

#include "control/edits/band_edits.h"
#include "control/edits/crossover_edits.h"
#include "curve/response.h"
#include "link/command_data.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <chrono>
#include <cmath>

namespace kx {


namespace {
// Milliseconds since `since`, truncated to int; used here only for the timing logs.
int ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
                   .count());
}
} // namespace

// Acts on a drag on the curve for the current output. A crossover handle drag moves that filter's
// frequency and redraws with no band selected. A band drag edits the band, marked as coming from
// the curve; an edit that changes nothing is neither sent nor redrawn.
void EqualizerManager::EqualizerCallback(const CurveEdit &edit)
{
    KX_LOG("%s cmd %d index %d\n", "EqualizerCallback", static_cast<int>(edit.kind), edit.band);
    if (!IsValidOutput(live_.currOutChannel))
        return;
    if (edit.kind != CurvePointKind::Band) {
        KX_LOG("EqualizerCallback mLpFreq(%d)\n", edit.hz);
        if (edit.hz < 0)  // handle not shown: nothing was dragged
            return;
        Apply(edits::DragFilterHandle(live_, edit.kind == CurvePointKind::HighPass, edit.hz));
        UpdateEqualizer(-1);
        return;
    }
    if (edit.band < 0 || edit.band >= kMaxBands)
        return;
    const edits::EditResult r = edits::EditBand(live_, edit.band, edit.point, edits::BandEditFrom::Curve);
    if (r.Empty())
        return;
    Apply(r);
    SetBypassText(live_.channels[size_t(live_.currOutChannel)].bypass == 1);
    UpdateEqualizer(edit.band);
}

// Response work comes before any drawing, so the model's curves are current even when the layout
// has no curve control. Both stages are timed to the log.
void EqualizerManager::UpdateEqualizer(int band)
{
    const int c = live_.currOutChannel;
    if (!IsValidOutput(c))
        return;
    const auto start = std::chrono::steady_clock::now();
    (void)UpdateOutputResponse(live_, c);
    const int partner = EqPartner();
    if (partner >= 0)
        (void)UpdateOutputResponse(live_, partner);
    // A shown curve of a synchronise-group member changes with the edit too,
    // and one never computed yet (no read-back so far) would not show at all.
    for (int i = 0; i < kOutputCount; ++i) {
        const size_t k = size_t(i);
        if (i == c || i == partner || !live_.showOutChEqualizer[k])
            continue;
        if (live_.syncFlags[k] == 1 || live_.curveX[k][0] == 0.0)
            (void)UpdateOutputResponse(live_, i);
    }
    KX_LOG("UpdateEqualizer 0 cost time %d ms\n", ElapsedMs(start));

    EqControls &ui = Eq();
    if (!ui.curve)
        return;
    const bool bypassed = live_.channels[size_t(c)].bypass == 1;
    // Bypassed or disabled bands reach the curve with zero gain, so they draw flat while keeping
    // their frequency and Q. The model is untouched because `shown` holds copies.
    std::array<EqBand, kMaxBands> shown{};
    const std::span<const EqBand> inUse = live_.BandsInUse(c);
    for (size_t i = 0; i < inUse.size(); ++i) {
        shown[i] = inUse[i];
        if (bypassed || !inUse[i].enable)
            shown[i].eqGain = 0.0f;
    }
    ui.curve->SetBands(std::span<const EqBand>(shown.data(), inUse.size()), band);
    const Crossover &x = live_.channels[size_t(c)].crossover;
    ui.curve->SetHandles(x.hp.fs(), x.lp.fs());
    ui.curve->SetCurves(live_.curveX, live_.curveY, kOutputCount, c, live_.showOutChEqualizer);
    ShowMeasureTraces();
    KX_LOG("UpdateEqualizer 1 cost time %d ms\n", ElapsedMs(start));
}

void EqualizerManager::HighlightBand(int band)
{
    UpdateEqualizer(band);
}

void EqualizerManager::RefreshCurve()
{
    UpdateEqualizer(0);
}

// Marks the output's curve as shown or hidden and redraws with no band selected. When it is shown
// before any response was computed, UpdateEqualizer's loop fills it in, since its curveX still
// starts at 0.
void EqualizerManager::ShowOutputCurve(int channel, bool shown)
{
    if (!IsValidOutput(channel))
        return;
    live_.showOutChEqualizer[size_t(channel)] = shown ? 1 : 0;
    UpdateEqualizer(-1);
}

} // namespace kx
