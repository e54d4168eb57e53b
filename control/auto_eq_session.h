#pragma once
// The measurements of a tuning session and what the window shows of them:
// for each output its measurement, target and fit settings, prepared once
// on the response grid; the lines the curve draws for the output being
// edited, computed from the model on every redraw (so the prediction
// follows every edit); and the automatic EQ's preview. No Qt.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "curve/curve_traces.h"
#include "measure/auto_eq.h"
#include "measure/fit_curves.h"
#include "measure/session.h"
#include "model/parameter_set.h"

namespace kx {

class AutoEqSession {
public:
    const measure::MeasureSession &Session() const { return session_; }
    // Replaces every output's session (a session file was read).
    void Replace(measure::MeasureSession session);

    // Settings of one output (null outside 0..7); after changing them call Changed(output).
    measure::OutputSession *Output(int output);
    void Changed(int output);

    // Reads a measurement export / a target file for `output`; empty on
    // success, else the reader's message (the output keeps what it had).
    [[nodiscard]] std::string ImportMeasurement(int output, const std::string &path);
    [[nodiscard]] std::string ImportTarget(int output, const std::string &path);
    void FlatTarget(int output);
    void Clear(int output);

    bool HasMeasurement(int output) const;
    // Why the output's measurement cannot be shown or fitted (range, data); empty when it can.
    std::string Problem(int output);
    // The prepared curves; null while there is a problem.
    const measure::GridCurves *Prepared(int output);
    const std::vector<measure::Dip> &Dips(int output);

    // The automatic EQ of `output` with its settings, on the model as it
    // stands; kept as the preview the curve shows until cleared or the
    // output's session changes.
    measure::FitResult Fit(const ParameterSet &set, int output);
    void ClearPreview();
    bool HasPreview(int output) const { return preview_.has_value() && previewOutput_ == output; }

    // What the curve draws for `output`: measurement, target (when not flat),
    // the prediction (measurement + the output's response as cached in
    // `set`), the preview, and the dips. Empty without a measurement.
    CurveTraces Traces(const ParameterSet &set, int output);

    // RMS error of the prediction over the range, dips left out; nullopt
    // without a usable measurement.
    std::optional<double> PredictedError(const ParameterSet &set, int output);

private:
    struct Slot {
        bool valid = false;
        std::string problem;
        measure::GridCurves curves;
        std::vector<measure::Dip> dips;
    };
    Slot &Prepare(int output);

    measure::MeasureSession session_{};
    std::array<std::optional<Slot>, kOutputCount> prepared_{};
    std::optional<std::vector<EqBand>> preview_;
    int previewOutput_ = -1;
};

} // namespace kx
