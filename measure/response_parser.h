#pragma once
// Reading frequency-response exports: plain text or CSV lines of frequency
// (Hz), level (dB) and an optional phase (degrees). The layout is read from
// the content, not the file name, so the usual text, ".frd" and CSV exports
// all come through the same reader:
//  - blank lines and comment lines ("*", "#", ";", "%", "!", "//", or a
//    quoted header) are skipped anywhere; lines of words before the first
//    data line are headers ("Freq(Hz) SPL(dB) Phase(deg)");
//  - values are separated by blanks or tabs, by semicolons, or by commas;
//  - decimal commas are refused with a message saying so, since "85,3"
//    cannot be told from two values in general;
//  - frequencies may come in any order and are sorted; a frequency given
//    again keeps the first line's values and the later lines are counted as
//    dropped duplicates.
#include <string>
#include <string_view>

#include "measure/measured_response.h"

namespace kx::measure {

// What a file may hold before it counts as absurd rather than a measurement.
struct ParseLimits {
    long long maxBytes = 16ll << 20;
    size_t maxPoints = 250000;
    double maxHz = 1e6;       // frequencies must lie in (0, maxHz]
    double maxAbsDb = 500.0;  // levels in [-maxAbsDb, maxAbsDb]
};

struct ParseOutcome {
    MeasuredResponse response;
    std::string error;      // empty on success; names the line when one is at fault
    int errorLine = 0;      // 1-based; 0 when the fault is not one line's
    int duplicates = 0;     // lines dropped for repeating a frequency
    bool reordered = false; // the frequencies were not in rising order
    bool Ok() const { return error.empty(); }
};

[[nodiscard]] ParseOutcome ParseResponseText(std::string_view text, const ParseLimits &limits = {});

// Reads and parses a file; a file that cannot be read, or is larger than
// the limit, gives an error naming the system's reason.
[[nodiscard]] ParseOutcome LoadResponseFile(const std::string &path, const ParseLimits &limits = {});

} // namespace kx::measure
