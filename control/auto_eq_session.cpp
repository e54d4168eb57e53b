/*
 * Keeps each output's measurement session and a lazily filled cache of curves prepared from it,
 * and builds the fit and the curve's lines from these. Every change to an output's session goes
 * through Changed, which empties that output's cache slot and drops the preview if the preview
 * belongs to that output. The next call to Problem, Prepared, Dips, Fit or Traces rebuilds the
 * slot through Prepare. Fit keeps a successful result as the preview, and Traces then draws it
 * over the measurement. Traces and PredictedError read the output's response from the ParameterSet
 * on each call, so they follow the model without touching the cache.
 */
#include "control/auto_eq_session.h"

#include "curve/response.h"
#include "measure/response_parser.h"

namespace kx {
namespace {

measure::FitOptions OptionsOf(const measure::OutputSession &s)
{
    // Only the fit settings are copied here; smoothing and the frequency range go to PrepareCurves
    // instead.
    measure::FitOptions o;
    o.mode = s.mode;
    o.parametricBands = s.parametricBands;
    o.maxBoostDb = s.maxBoostDb;
    return o;
}

// A measurement and a target are read alike; only the fields they land in differ.
template <typename Response>
std::string ImportResponse(AutoEqSession &session, int output, const std::string &path,
                           std::string measure::OutputSession::*pathField,
                           Response measure::OutputSession::*responseField)
{
    measure::OutputSession *s = session.Output(output);
    if (!s)
        return "no such output";
    measure::ParseOutcome read = measure::LoadResponseFile(path);
    if (!read.Ok())
        return read.error;
    // Both fields are written only after a successful read, so a failed import leaves the old path
    // and response in place. Changed then drops the stale cache and preview.
    s->*pathField = path;
    s->*responseField = std::move(read.response);
    session.Changed(output);
    return {};
}

} // namespace

void AutoEqSession::Replace(measure::MeasureSession session)
{
    session_ = std::move(session);
    // Every prepared slot and the preview came from the old session, so all of them are dropped.
    prepared_ = {};
    ClearPreview();
}

measure::OutputSession *AutoEqSession::Output(int output)
{
    return IsValidOutput(output) ? &session_[size_t(output)] : nullptr;
}

void AutoEqSession::Changed(int output)
{
    if (!IsValidOutput(output))
        return;
    // The emptied slot makes the next Prepare compute the curves again.
    prepared_[size_t(output)].reset();
    if (previewOutput_ == output)
        ClearPreview();
}

std::string AutoEqSession::ImportMeasurement(int output, const std::string &path)
{
    return ImportResponse(*this, output, path, &measure::OutputSession::measurementPath,
                          &measure::OutputSession::measurement);
}

std::string AutoEqSession::ImportTarget(int output, const std::string &path)
{
    return ImportResponse(*this, output, path, &measure::OutputSession::targetPath, &measure::OutputSession::target);
}

void AutoEqSession::FlatTarget(int output)
{
    if (measure::OutputSession *s = Output(output)) {
        s->targetPath.clear();
        s->target = {};
        Changed(output);
    }
}

void AutoEqSession::Clear(int output)
{
    if (!IsValidOutput(output))
        return;
    // The whole output session is reset (measurement, target and settings) before the cache is
    // dropped.
    session_[size_t(output)] = {};
    Changed(output);
}

bool AutoEqSession::HasMeasurement(int output) const
{
    return IsValidOutput(output) && session_[size_t(output)].HasMeasurement();
}

AutoEqSession::Slot &AutoEqSession::Prepare(int output)
{
    // Callers must check the output first, because the index is used unchecked. A failed slot is
    // cached too, so its problem text is kept until Changed. valid is set only once the curves are
    // prepared.
    std::optional<Slot> &slot = prepared_[size_t(output)];
    if (slot)
        return *slot;
    slot.emplace();
    const measure::OutputSession &s = session_[size_t(output)];
    if (!s.HasMeasurement()) {
        slot->problem = "no measurement";
        return *slot;
    }
    measure::PrepareOutcome p =
        measure::PrepareCurves(s.measurement, s.FlatTarget() ? nullptr : &s.target, {s.smoothing, s.lowHz, s.highHz});
    if (!p.Ok()) {
        slot->problem = p.error;
        return *slot;
    }
    slot->valid = true;
    slot->curves = p.curves;
    slot->dips = measure::FindDips(slot->curves);
    return *slot;
}

std::string AutoEqSession::Problem(int output)
{
    return IsValidOutput(output) ? Prepare(output).problem : "no such output";
}

const measure::GridCurves *AutoEqSession::Prepared(int output)
{
    if (!IsValidOutput(output))
        return nullptr;
    const Slot &p = Prepare(output);
    return p.valid ? &p.curves : nullptr;
}

const std::vector<measure::Dip> &AutoEqSession::Dips(int output)
{
    // A static empty list lets an invalid output still get a reference.
    static const std::vector<measure::Dip> none;
    return IsValidOutput(output) ? Prepare(output).dips : none;
}

measure::FitResult AutoEqSession::Fit(const ParameterSet &set, int output)
{
    measure::FitResult r;
    const measure::GridCurves *curves = Prepared(output);
    if (!curves) {
        // Problem reads the same cached slot, so the error is Prepare's message.
        r.error = Problem(output);
        return r;
    }
    const OutputChannel &ch = set.channels[size_t(output)];
    measure::GridLevels crossover{}, playing{};
    // The crossover alone is computed with no bands; the playing response uses the bands in use.
    OutputResponse(ch, {}, crossover);
    OutputResponse(ch, set.BandsInUse(output), playing);
    r = measure::FitEq(*curves, crossover, playing, set.BandsInUse(output), OptionsOf(session_[size_t(output)]));
    if (r.Ok()) {
        // Only a successful fit becomes the preview; a failed one leaves any earlier preview in
        // place.
        preview_ = r.bands;
        previewOutput_ = output;
    }
    return r;
}

void AutoEqSession::ClearPreview()
{
    preview_.reset();
    previewOutput_ = -1;
}

CurveTraces AutoEqSession::Traces(const ParameterSet &set, int output)
{
    CurveTraces t;
    const measure::GridCurves *c = Prepared(output);
    if (!c)
        return t;
    // Each returned reference is filled before the next line is added, because emplace_back may
    // move the earlier lines.
    const auto line = [&](TraceKind kind, int first, int last) -> CurveTrace & {
        CurveTrace &l = t.lines.emplace_back();
        l.kind = kind;
        l.first = first;
        l.last = last;
        return l;
    };
    line(TraceKind::Measured, c->first, c->last).db = c->measured;
    if (!session_[size_t(output)].FlatTarget())
        line(TraceKind::Target, c->rangeFirst, c->rangeLast).db = c->target;
    CurveTrace &predicted = line(TraceKind::Predicted, c->first, c->last);
    const Curve &response = set.curveY[size_t(output)];
    for (size_t i = 0; i < predicted.db.size(); ++i)
        predicted.db[i] = c->measured[i] + response[i];
    if (HasPreview(output)) {
        // A copy, so turning bypass off for the preview leaves the model untouched.
        OutputChannel ch = set.channels[size_t(output)];
        ch.bypass = 0;  // the preview plays its bands
        measure::GridLevels fitted{};
        OutputResponse(ch, *preview_, fitted);
        CurveTrace &p = line(TraceKind::Preview, c->first, c->last);
        for (size_t i = 0; i < p.db.size(); ++i)
            p.db[i] = c->measured[i] + fitted[i];
    }
    for (const measure::Dip &d : Dips(output))
        t.dips.push_back({d.lowHz, d.highHz});
    return t;
}

std::optional<double> AutoEqSession::PredictedError(const ParameterSet &set, int output)
{
    const measure::GridCurves *c = Prepared(output);
    if (!c)
        return std::nullopt;
    measure::GridLevels response{};
    // The cached response is copied into grid levels; RmsError leaves out the dips.
    std::copy(set.curveY[size_t(output)].begin(), set.curveY[size_t(output)].end(), response.begin());
    return measure::RmsError(*c, response, Dips(output));
}

} // namespace kx
