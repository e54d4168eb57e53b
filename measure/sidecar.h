#pragma once
// The session file beside a saved profile.
#include <string>

#include "measure/session.h"

namespace kx::measure {

// Writes the session beside `profilePath` (replacing the file whole). A
// session without any measurement removes an earlier file instead, so
// opening the profile later does not bring back measurements that were no
// longer part of it. Empty on success, else the reason.
[[nodiscard]] std::string SaveSidecar(const std::string &profilePath, const MeasureSession &session);

enum class SidecarLoad { Absent, Loaded, Failed };

// Reads the session beside `profilePath`; on Failed, `error` says why and
// `session` is unchanged.
[[nodiscard]] SidecarLoad LoadSidecar(const std::string &profilePath, MeasureSession &session, std::string &error);

} // namespace kx::measure
