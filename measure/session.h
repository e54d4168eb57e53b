#pragma once
// What a tuning session holds per output besides the amplifier's settings:
// the measurement, the target and the fit's settings. Profile files carry
// only the amplifier's settings; this goes into a small file of its own
// beside a saved profile (same name, ".measure.json"), so that opening the
// profile again brings the session back.
#include <array>
#include <string>
#include <string_view>

#include "measure/auto_eq.h"
#include "measure/measured_response.h"
#include "measure/smoothing.h"
#include "model/limits.h"

namespace kx::measure {

struct OutputSession {
    std::string measurementPath;  // where it was read from; the data itself is kept too
    MeasuredResponse measurement;
    std::string targetPath;       // empty with no target data: flat
    MeasuredResponse target;
    Smoothing smoothing = Smoothing::Sixth;
    double lowHz = 20.0, highHz = 20000.0;
    FitMode mode = FitMode::Graphic;
    int parametricBands = 10;
    double maxBoostDb = 6.0;

    bool HasMeasurement() const { return measurement.Size() >= 2; }
    bool FlatTarget() const { return target.Size() < 2; }
};

using MeasureSession = std::array<OutputSession, kOutputCount>;

bool AnyMeasurement(const MeasureSession &session);

// "<folder>/<name>.measure.json" for "<folder>/<name>.<ext>".
std::string SidecarPath(const std::string &profilePath);

// The outputs that have a measurement, as JSON.
std::string SessionToJson(const MeasureSession &session);
// Empty on success; otherwise what is wrong, and `session` is left as it was.
[[nodiscard]] std::string SessionFromJson(std::string_view json, MeasureSession &session);

} // namespace kx::measure
