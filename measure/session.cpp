/*
 * Turns a per-output measurement session into JSON text with cJSON and back. SessionToJson writes
 * a format tag, a version and one entry per output that has a measurement, holding its curves and
 * fit settings. SessionFromJson checks the tag and version, then rebuilds each listed output into
 * a fresh session through ReadCurve and the settings readers, and moves it over the caller's
 * session only after every entry has been read. Outputs the file does not list come back with
 * OutputSession's defaults. Each cJSON tree is held by a JsonPtr, so every early return frees it.
 */
#include "measure/session.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace kx::measure {
namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Both the tag and the version must match on reading. A file with another tag or version, or with
// no version at all (read as 0), is refused.
constexpr const char *kFormat = "kx-measurement-session";
constexpr int kVersion = 1;
constexpr size_t kMaxPoints = 250000;

const char *ModeName(FitMode m) { return m == FitMode::Parametric ? "parametric" : "graphic"; }

// Writes a curve as an object with a path and parallel hz and db arrays, plus phase only when the
// response has it. If the object cannot be made, the curve is left out without a message.
void AddCurve(cJSON *to, const char *key, const std::string &path, const MeasuredResponse &r)
{
    cJSON *o = cJSON_AddObjectToObject(to, key);
    if (!o)
        return;
    cJSON_AddStringToObject(o, "path", path.c_str());
    cJSON_AddItemToObject(o, "hz", cJSON_CreateDoubleArray(r.hz.data(), int(r.hz.size())));
    cJSON_AddItemToObject(o, "db", cJSON_CreateDoubleArray(r.db.data(), int(r.db.size())));
    if (r.HasPhase())
        cJSON_AddItemToObject(o, "phase", cJSON_CreateDoubleArray(r.phase.data(), int(r.phase.size())));
}

bool ReadNumbers(const cJSON *array, std::vector<double> &out)
{
    out.clear();
    if (!cJSON_IsArray(array))
        return false;
    const cJSON *e = nullptr;
    cJSON_ArrayForEach(e, array)
    {
        // Stops at the first element that is not a finite number. Checking the size before the
        // push caps the count at kMaxPoints: 250000 values pass, and the next one fails.
        if (!cJSON_IsNumber(e) || !std::isfinite(e->valuedouble) || out.size() == kMaxPoints)
            return false;
        out.push_back(e->valuedouble);
    }
    return true;
}

// A curve as written by AddCurve: equal lengths, frequencies rising above 0.
std::string ReadCurve(const cJSON *o, std::string &path, MeasuredResponse &r)
{
    if (!cJSON_IsObject(o))
        return "not an object";
    const cJSON *p = cJSON_GetObjectItemCaseSensitive(o, "path");
    path = cJSON_IsString(p) ? p->valuestring : "";
    if (!ReadNumbers(cJSON_GetObjectItemCaseSensitive(o, "hz"), r.hz) ||
        !ReadNumbers(cJSON_GetObjectItemCaseSensitive(o, "db"), r.db))
        return "its frequencies or levels are missing or not numbers";
    const cJSON *phase = cJSON_GetObjectItemCaseSensitive(o, "phase");
    // A missing phase key is allowed, and the phase vector then keeps whatever it held.
    if (phase && !ReadNumbers(phase, r.phase))
        return "its phases are not numbers";
    if (r.hz.size() != r.db.size() || (r.HasPhase() && r.phase.size() != r.hz.size()))
        return "its columns differ in length";
    // Frequencies must be above 0 and strictly rising, so a repeat fails too: {100, 100} is
    // refused. Empty arrays pass here, and the caller decides whether that is enough.
    for (size_t i = 0; i < r.hz.size(); ++i)
        if (!(r.hz[i] > 0.0) || (i > 0 && !(r.hz[i] > r.hz[i - 1])))
            return "its frequencies are not rising";
    return {};
}

// A missing, non-numeric or non-finite value gives the fallback, so an absent setting takes its
// default instead of failing the read.
double NumberOr(const cJSON *o, const char *key, double fallback)
{
    const cJSON *v = cJSON_GetObjectItemCaseSensitive(o, key);
    return cJSON_IsNumber(v) && std::isfinite(v->valuedouble) ? v->valuedouble : fallback;
}

// Only 3, 6 and 12 map to a smoothing. 0, any other number and a missing key (read as 0) give
// None, not the struct's Sixth.
Smoothing SmoothingOf(double n)
{
    for (Smoothing s : {Smoothing::Third, Smoothing::Sixth, Smoothing::Twelfth})
        if (n == double(static_cast<int>(s)))
            return s;
    return Smoothing::None;
}

} // namespace

bool AnyMeasurement(const MeasureSession &session)
{
    for (const OutputSession &o : session)
        if (o.HasMeasurement())
            return true;
    return false;
}

std::string SidecarPath(const std::string &profilePath)
{
    // replace_extension drops only the last extension: "/p/car.v2.kxp" becomes
    // "/p/car.v2.measure.json", and a name with no extension just gains the suffix.
    std::filesystem::path p(profilePath);
    p.replace_extension();
    return p.string() + ".measure.json";
}

std::string SessionToJson(const MeasureSession &session)
{
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    if (!root)
        return {};
    cJSON_AddStringToObject(root.get(), "format", kFormat);
    cJSON_AddNumberToObject(root.get(), "version", kVersion);
    cJSON *outputs = cJSON_AddArrayToObject(root.get(), "outputs");
    // Only outputs with at least two measurement points are written. A target of under two points
    // is left out, and it reads back as flat. Each entry keeps the 0-based output number.
    for (int c = 0; c < kOutputCount; ++c) {
        const OutputSession &s = session[size_t(c)];
        if (!s.HasMeasurement() || !outputs)
            continue;
        cJSON *o = cJSON_CreateObject();
        // Until the object is in the array it belongs to no tree, so a failed add deletes it here.
        // An allocation failure gives an empty string, which SaveSidecar reports as out of memory.
        if (!o || !cJSON_AddItemToArray(outputs, o)) {
            cJSON_Delete(o);
            return {};
        }
        cJSON_AddNumberToObject(o, "output", c);
        AddCurve(o, "measurement", s.measurementPath, s.measurement);
        if (!s.FlatTarget())
            AddCurve(o, "target", s.targetPath, s.target);
        cJSON_AddNumberToObject(o, "smoothing", static_cast<int>(s.smoothing));
        cJSON_AddNumberToObject(o, "lowHz", s.lowHz);
        cJSON_AddNumberToObject(o, "highHz", s.highHz);
        cJSON_AddStringToObject(o, "mode", ModeName(s.mode));
        cJSON_AddNumberToObject(o, "parametricBands", s.parametricBands);
        cJSON_AddNumberToObject(o, "maxBoostDb", s.maxBoostDb);
    }
    char *text = cJSON_Print(root.get());
    if (!text)
        return {};
    std::string out(text);
    cJSON_free(text);
    return out;
}

std::string SessionFromJson(std::string_view json, MeasureSession &session)
{
    JsonPtr root(cJSON_ParseWithLength(json.data(), json.size()), cJSON_Delete);
    if (!root) {
        const char *at = cJSON_GetErrorPtr();
        // The error pointer becomes an offset only when it points into this input; otherwise byte
        // 0 is reported.
        const size_t offset = at && at >= json.data() && at <= json.data() + json.size() ? size_t(at - json.data()) : 0;
        return "not JSON (at byte " + std::to_string(offset) + ")";
    }
    const cJSON *format = cJSON_GetObjectItemCaseSensitive(root.get(), "format");
    if (!cJSON_IsString(format) || std::string_view(format->valuestring) != kFormat)
        return "not a measurement session file";
    if (NumberOr(root.get(), "version", 0) != kVersion)
        return "a session file of another version";
    const cJSON *outputs = cJSON_GetObjectItemCaseSensitive(root.get(), "outputs");
    if (!cJSON_IsArray(outputs))
        return "it lists no outputs";

    // Entries go into this copy and are moved over only at the end; that is how an error part way
    // through leaves the caller's session as it was.
    MeasureSession read{};
    const cJSON *o = nullptr;
    cJSON_ArrayForEach(o, outputs)
    {
        const double c = NumberOr(o, "output", -1);
        // The number must be a whole value in 0..kOutputCount-1, so 2.5 and 8 are refused.
        // Messages count outputs from 1, so entry 0 is named "output 1".
        if (c < 0 || c >= kOutputCount || c != std::floor(c))
            return "an output number outside 0..7";
        OutputSession &s = read[size_t(c)];
        const std::string where = "output " + std::to_string(int(c) + 1) + ": ";
        if (std::string e = ReadCurve(cJSON_GetObjectItemCaseSensitive(o, "measurement"), s.measurementPath,
                                      s.measurement);
            !e.empty())
            return where + "the measurement: " + e;
        // A measurement needs two points, while a shorter target is accepted and counts as flat.
        if (!s.HasMeasurement())
            return where + "the measurement has fewer than two points";
        if (const cJSON *t = cJSON_GetObjectItemCaseSensitive(o, "target"))
            if (std::string e = ReadCurve(t, s.targetPath, s.target); !e.empty())
                return where + "the target: " + e;
        s.smoothing = SmoothingOf(NumberOr(o, "smoothing", 0));
        s.lowHz = NumberOr(o, "lowHz", 20.0);
        s.highHz = NumberOr(o, "highHz", 20000.0);
        const cJSON *mode = cJSON_GetObjectItemCaseSensitive(o, "mode");
        s.mode = cJSON_IsString(mode) && std::string_view(mode->valuestring) == "parametric" ? FitMode::Parametric
                                                                                              : FitMode::Graphic;
        // Stored settings are clamped instead of refused. 40 bands becomes kMaxBands (31), 0
        // becomes 1, and 10.7 truncates to 10; a boost of 20 dB becomes 12.
        s.parametricBands = int(std::clamp(NumberOr(o, "parametricBands", 10), 1.0, double(kMaxBands)));
        s.maxBoostDb = std::clamp(NumberOr(o, "maxBoostDb", 6.0), 0.0, 12.0);
    }
    session = std::move(read);
    return {};
}

} // namespace kx::measure
