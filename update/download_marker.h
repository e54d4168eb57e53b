#pragma once
// The line our download program prints once every image is in the
// amplifier; a run whose output lacks it did not finish.
namespace kx {

inline constexpr const char *kDownloadCompleteMarker = "KX-DOWNLOAD-COMPLETE";

} // namespace kx
