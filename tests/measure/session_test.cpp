/*
 * Exercises the measurement session's JSON form and its sidecar file beside a profile. Each output
 * of a session holds a measurement, an optional target and fit settings, and SessionToJson and
 * SessionFromJson must round-trip all of them exactly. SessionFromJson returns an empty string on
 * success and a message otherwise, and a damaged document must leave the session passed in
 * untouched. The sidecar test walks the whole cycle: absent, saved, loaded, damaged, and removed
 * when an empty session is saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "measure/sidecar.h"

namespace kx::measure {
namespace {

// Fills outputs 1 and 6 and leaves the rest default; values such as 31.622776601683793 and 1e-3
// have long or tiny decimal forms, so an exact round trip shows full double precision is kept.
MeasureSession TwoOutputs()
{
    MeasureSession s{};
    OutputSession &a = s[1];
    a.measurementPath = "/car/left woofer.txt";
    a.measurement = {{20.0, 31.622776601683793, 1000.5}, {80.25, -3.0, 1e-3}, {-170.0, 12.5, 0.0}};
    a.targetPath = "house.csv";
    a.target = {{20, 20000}, {4, -2}, {}};
    a.smoothing = Smoothing::Twelfth;
    a.lowHz = 35;
    a.highHz = 500;
    a.mode = FitMode::Parametric;
    a.parametricBands = 7;
    a.maxBoostDb = 3.5;
    OutputSession &b = s[6];
    b.measurementPath = "sub.frd";
    b.measurement = {{10, 200}, {90, 85}, {}};
    return s;
}

// Compares field by field with exact equality, doubles included; both sessions are assumed to have
// the same number of outputs.
void ExpectSame(const MeasureSession &a, const MeasureSession &b)
{
    for (size_t c = 0; c < a.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(a[c].measurementPath, b[c].measurementPath);
        EXPECT_EQ(a[c].measurement.hz, b[c].measurement.hz);
        EXPECT_EQ(a[c].measurement.db, b[c].measurement.db);
        EXPECT_EQ(a[c].measurement.phase, b[c].measurement.phase);
        EXPECT_EQ(a[c].targetPath, b[c].targetPath);
        EXPECT_EQ(a[c].target.hz, b[c].target.hz);
        EXPECT_EQ(a[c].target.db, b[c].target.db);
        EXPECT_EQ(a[c].smoothing, b[c].smoothing);
        EXPECT_EQ(a[c].lowHz, b[c].lowHz);
        EXPECT_EQ(a[c].highHz, b[c].highHz);
        EXPECT_EQ(a[c].mode, b[c].mode);
        EXPECT_EQ(a[c].parametricBands, b[c].parametricBands);
        EXPECT_EQ(a[c].maxBoostDb, b[c].maxBoostDb);
    }
}

TEST(MeasureSession, RoundTripsExactlyThroughItsJson)
{
    const MeasureSession written = TwoOutputs();
    MeasureSession read{};
    read[0].measurement = {{1, 2}, {0, 0}, {}};  // an output the file does not mention ends up empty
    ASSERT_EQ(SessionFromJson(SessionToJson(written), read), "");
    ExpectSame(read, written);
}

TEST(MeasureSession, RefusesDamagedFilesAndKeepsWhatItHad)
{
    // Output numbers are 0-based in the JSON but 1-based in messages: output 2 is reported as
    // "output 3".
    const struct {
        const char *json;
        const char *saying;
    } cases[] = {
        {"{\"format\": \"kx-measurement-session\", ", "not JSON"},
        {"{\"format\": \"something else\", \"version\": 1, \"outputs\": []}", "not a measurement session"},
        {"{\"format\": \"kx-measurement-session\", \"version\": 2, \"outputs\": []}", "another version"},
        {"{\"format\": \"kx-measurement-session\", \"version\": 1, \"outputs\": [{\"output\": 8}]}",
         "outside 0..7"},
        {"{\"format\": \"kx-measurement-session\", \"version\": 1, \"outputs\": [{\"output\": 2, \"measurement\":"
         " {\"hz\": [20, 10], \"db\": [1, 2]}}]}",
         "output 3: the measurement: its frequencies are not rising"},
        {"{\"format\": \"kx-measurement-session\", \"version\": 1, \"outputs\": [{\"output\": 0, \"measurement\":"
         " {\"hz\": [20, 30], \"db\": [1, 2]}, \"target\": {\"hz\": [20, 30], \"db\": [1]}}]}",
         "output 1: the target: its columns differ in length"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        MeasureSession s = TwoOutputs();
        const std::string error = SessionFromJson(c.json, s);
        EXPECT_NE(error.find(c.saying), std::string::npos) << error;
        // Each case starts from the two-output session and must end with it unchanged, even when
        // the document is valid up to the faulty output.
        ExpectSame(s, TwoOutputs());
    }
}

TEST(Sidecar, LivesBesideTheProfileAndGoesWhenTheSessionIsEmpty)
{
    // Only the last extension is replaced by .measure.json, in the profile's own folder; a name
    // without an extension just gains the suffix.
    EXPECT_EQ(SidecarPath("/home/u/car.spf"), "/home/u/car.measure.json");
    EXPECT_EQ(SidecarPath("car.v2.wpf"), "car.v2.measure.json");
    EXPECT_EQ(SidecarPath("noext"), "noext.measure.json");

    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "measure_sidecar";
    std::filesystem::create_directories(dir);
    const std::string profile = (dir / "car.spf").string();
    std::string error;
    MeasureSession s{};
    // No sidecar has been written yet, which counts as Absent rather than a failure.
    EXPECT_EQ(LoadSidecar(profile, s, error), SidecarLoad::Absent);

    ASSERT_EQ(SaveSidecar(profile, TwoOutputs()), "");
    ASSERT_TRUE(std::filesystem::exists(dir / "car.measure.json"));
    ASSERT_EQ(LoadSidecar(profile, s, error), SidecarLoad::Loaded) << error;
    ExpectSame(s, TwoOutputs());

    std::ofstream(dir / "car.measure.json") << "[]";
    // An unreadable sidecar gives Failed, with the file name leading the message, and the session
    // loaded before is kept.
    EXPECT_EQ(LoadSidecar(profile, s, error), SidecarLoad::Failed);
    EXPECT_NE(error.find("car.measure.json: not a measurement session"), std::string::npos) << error;
    ExpectSame(s, TwoOutputs());

    // Saving an empty session deletes the sidecar rather than writing an empty one.
    ASSERT_EQ(SaveSidecar(profile, MeasureSession{}), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "car.measure.json"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kx::measure
