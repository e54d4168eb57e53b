// Measurements on the curve and the automatic EQ: the session's lines on
// the curve with every redraw, the fit's preview and its apply as one
// edit, and the session file that travels with a saved profile.
#include "control/eq_controls.h"

#include "control/edits/fit_edits.h"
#include "measure/sidecar.h"
#include "platform/log/diag_log.h"
#include "ui/language_manager.h"

namespace kx {

void EqualizerManager::ShowMeasureTraces()
{
    // Without a curve widget nothing is drawn and nothing fails.
    if (UIEqualizer *curve = Eq().curve)
        curve->SetTraces(autoEq_.Traces(live_, live_.currOutChannel));
}

// An invalid current output gives a result carrying only the error text. After a fit the traces
// are redrawn, so a successful fit's preview appears on the curve at once.
measure::FitResult EqualizerManager::PreviewAutoEq()
{
    const int c = live_.currOutChannel;
    measure::FitResult r;
    if (!IsValidOutput(c)) {
        r.error = "no output is being edited";
        return r;
    }
    r = autoEq_.Fit(live_, c);
    ShowMeasureTraces();
    return r;
}

void EqualizerManager::ApplyAutoEq(const measure::FitResult &fit)
{
    const int c = live_.currOutChannel;
    // The preview is cleared before the checks, so even a refused or failed fit leaves no preview
    // on the curve.
    autoEq_.ClearPreview();
    if (!IsValidOutput(c) || !fit.Ok())
        return;
    // ApplyBandSet decides the commands. An empty result sends nothing and leaves the bypass text
    // alone, but the curve is still redrawn.
    const edits::EditResult r = edits::ApplyBandSet(live_, fit.bands);
    KX_LOG("auto eq: output %d takes the fit, %zu commands\n", c, r.Commands().size());
    if (!r.Empty()) {
        Apply(r);
        // The bypass button follows the output's bypass flag as the edit left it.
        SetBypassText(live_.channels[size_t(c)].bypass == 1);
    }
    UpdateEqualizer(-1);
}

void EqualizerManager::SaveMeasureSidecar(const std::string &profilePath)
{
    // An empty error means the session file was written; any other text is logged and shown as a
    // tip under the session-error heading.
    const std::string error = measure::SaveSidecar(profilePath, autoEq_.Session());
    if (error.empty())
        return;
    KX_LOG("measurement session not saved: %s\n", error.c_str());
    ShowTips(Tr(QStringLiteral("${measure_session_error}")) + QLatin1Char('\n') + QString::fromStdString(error));
}

void EqualizerManager::LoadMeasureSidecar(const std::string &profilePath)
{
    measure::MeasureSession session{};
    std::string error;
    switch (measure::LoadSidecar(profilePath, session, error)) {
    case measure::SidecarLoad::Absent:
        return;  // the profile came without measurements: the session goes on as it is
    case measure::SidecarLoad::Failed:
        ShowTips(Tr(QStringLiteral("${measure_session_error}")) + QLatin1Char('\n') + QString::fromStdString(error));
        return;
    case measure::SidecarLoad::Loaded:
        // A loaded session replaces every output's session, which also drops the prepared curves
        // and the preview; the redraw then shows the new traces.
        autoEq_.Replace(std::move(session));
        UpdateEqualizer(-1);
        return;
    }
}

AutoEqDialogOps EqualizerManager::AutoEqOps()
{
    AutoEqDialogOps ops;
    // Each lambda captures this and reads live_ when it is called, so the dialog always sees the
    // current output and model; the ops must not outlive this manager.
    ops.currentOutput = [this] { return live_.currOutChannel; };
    ops.session = [this]() -> AutoEqSession & { return autoEq_; };
    ops.live = [this]() -> const ParameterSet & { return live_; };
    ops.redraw = [this] { UpdateEqualizer(-1); };
    ops.fit = [this] { return PreviewAutoEq(); };
    ops.apply = [this](const measure::FitResult &fit) { ApplyAutoEq(fit); };
    return ops;
}

void EqualizerManager::OpenAutoEqDialog()
{
    if (!IsValidOutput(live_.currOutChannel))
        return;
    // When the runAutoEq_ hook is set, it gets the ops and no window is opened.
    if (runAutoEq_) {
        runAutoEq_(AutoEqOps());
        return;
    }
    (void)CAutoEqWnd::Open(pm_ ? pm_->GetRoot() : nullptr, AutoEqOps());
}

} // namespace kx
