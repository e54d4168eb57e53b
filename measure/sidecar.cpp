/*
 * Keeps the session file beside a profile in step with the session. SaveSidecar writes the file
 * whole through profiles::ReplaceFile, or deletes it when no output has a measurement. LoadSidecar
 * reads it under a size cap and passes the text to SessionFromJson.
 */
#include "measure/sidecar.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/log/diag_log.h"
#include "profiles/file_io.h"

namespace kx::measure {
namespace {

// A session holds up to two curves of 250000 points per output.
constexpr long long kMaxSidecarBytes = 256ll << 20;

} // namespace

std::string SaveSidecar(const std::string &profilePath, const MeasureSession &session)
{
    const std::string path = SidecarPath(profilePath);
    // Removing a file that does not exist is not an error, and a failed removal is only logged, so
    // this branch always reports success.
    if (!AnyMeasurement(session)) {
        std::error_code ec;
        if (std::filesystem::remove(path, ec))
            KX_LOG("measurement session %s removed: the profile has none now\n", path.c_str());
        else if (ec)
            KX_LOG("measurement session %s not removed: %s\n", path.c_str(), ec.message().c_str());
        return {};
    }
    const std::string json = SessionToJson(session);
    if (json.empty())
        return "the measurement session could not be put together (out of memory)";
    switch (profiles::ReplaceFile(path, json)) {
    case profiles::WriteFailure::None:
        return {};
    case profiles::WriteFailure::Create:
        return "cannot create " + path;
    case profiles::WriteFailure::Write:
        return "cannot write " + path;
    case profiles::WriteFailure::Commit:
        return "cannot replace " + path;
    }
    // Reached only for a value outside the listed failures.
    return "cannot write " + path;
}

SidecarLoad LoadSidecar(const std::string &profilePath, MeasureSession &session, std::string &error)
{
    const std::string path = SidecarPath(profilePath);
    std::error_code ec;
    // An existence check that fails counts as no file at all.
    if (!std::filesystem::exists(path, ec))
        return SidecarLoad::Absent;
    const profiles::FileRead read = profiles::ReadWholeFile(path, kMaxSidecarBytes);
    if (!read.bytes) {
        error = read.failure == profiles::ReadFailure::TooLarge ? path + " is too large" : "cannot read " + path;
        return SidecarLoad::Failed;
    }
    // SessionFromJson changes session only on success.
    error = SessionFromJson(*read.bytes, session);
    if (!error.empty()) {
        error = path + ": " + error;
        KX_LOG("measurement session %s\n", error.c_str());
        return SidecarLoad::Failed;
    }
    return SidecarLoad::Loaded;
}

} // namespace kx::measure
