// The curve control's side of the equaliser: what a drag on it changes, and
// UpdateEqualizer, which recomputes the responses and hands the curve what
// it draws.
#include "control/eq_controls.h"

#include "curve/response.h"
#include "link/command_data.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <chrono>
#include <cmath>

namespace kx {

using eqedit::NonZeroGain;
using eqedit::SyncMembers;

namespace {
int ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
                   .count());
}
} // namespace

void EqualizerManager::EqualizerCallback(int index, int kind)
{
    KX_LOG("%s cmd %d index %d\n", "EqualizerCallback", kind, index);
    const int c = live_.currOutChannel;
    EqControls &ui = Eq();
    if (!IsValidOutput(c) || !ui.curve)
        return;
    if (kind == 1 || kind == 2) {
        const bool highPass = kind == 1;
        const int hz = highPass ? ui.curve->HighPassFreq() : ui.curve->LowPassFreq();
        KX_LOG("EqualizerCallback mLpFreq(%d)\n", hz);
        if (hz < 0)  // handle not shown: nothing was dragged
            return;
        const uint8_t filter = highPass ? kHighPassFilter : kLowPassFilter;
        auto store = [&](int output) {
            Crossover &x = live_.channels[size_t(output)].crossover;
            (highPass ? x.hp : x.lp).SetFrequency(hz);
            SendFilter(output, filter);
        };
        store(c);
        const Crossover &x = live_.channels[size_t(c)].crossover;
        SetText(highPass ? ui.hpFreq : ui.lpFreq, QString::asprintf("%dHz", (highPass ? x.hp : x.lp).fs()));
        for (int m : SyncMembers(live_, c))
            if (m != c)
                store(m);
        if (const int partner = EqPartner(); partner >= 0)
            store(partner);
        UpdateEqualizer(-1);
        return;
    }
    if (kind != 0 || index < 0 || index >= kMaxBands || index >= live_.BandCount(c))
        return;
    const size_t k = size_t(index);
    const EqBand dragged = ui.curve->Band(index);
    const EqBand &stored = live_.Bands(c)[k];
    const bool bypassed = live_.channels[size_t(c)].bypass == 1;
    const float shownGain = bypassed || !stored.enable ? 0.0f : stored.eqGain;
    if (dragged.freq == stored.freq && std::fabs(dragged.eqFactor - stored.eqFactor) < 0.01f) {
        const bool sameGain = std::fabs(dragged.eqGain - stored.eqGain) < 0.01f ||
                              (bypassed && !NonZeroGain(dragged.eqGain));
        if (sameGain && stored.enable)
            return;
        // Hovering a switched-off band reports the 0 dB it is drawn at; that
        // is no edit, and its stored gain must survive for switching it on.
        if (!stored.enable && std::fabs(dragged.eqGain - shownGain) < 0.01f)
            return;
    }
    if (NonZeroGain(dragged.eqGain))
        UnbypassOnEdit();
    CommitBand(index, EqBand{dragged.eqGain, dragged.eqFactor, dragged.freq, 1}, false);
    RefreshBandEditors();
    UpdateEqualizer(index);
}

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

void EqualizerManager::ShowOutputCurve(int channel, bool shown)
{
    if (!IsValidOutput(channel))
        return;
    live_.showOutChEqualizer[size_t(channel)] = shown ? 1 : 0;
    UpdateEqualizer(-1);
}

} // namespace kx
