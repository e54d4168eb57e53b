#pragma once
// Numbers printed exactly as the cJSON we build with (1.7.15) prints them,
// without its cost (a printf and a scanf per number): the profile writer
// hands cJSON the text.
#include <cstdint>
#include <string_view>

namespace kx::profiles {

// Long enough for any number's text and its terminator.
inline constexpr int kJsonNumberChars = 32;

// The text cJSON gives `value`: "null" for NaN and infinities; otherwise 15
// significant digits ("%1.15g"), or 17 when the 15-digit text does not read
// back within cJSON's tolerance (DBL_EPSILON relative). Integral values
// print without a fraction, -0 as "-0". Written into `out` with a
// terminator; returns the text.
std::string_view FormatJsonNumber(double value, char (&out)[kJsonNumberChars]);

// The same for a value that is an int32 (what "%1.15g" gives it: its digits).
std::string_view FormatJsonNumber(int32_t value, char (&out)[kJsonNumberChars]);

} // namespace kx::profiles
