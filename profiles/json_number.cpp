#include "profiles/json_number.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kx::profiles {
namespace {

bool CloseEnough(double a, double b)
{
    const double larger = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    return std::fabs(a - b) <= larger * DBL_EPSILON;
}

std::string_view Terminated(char (&out)[kJsonNumberChars], char *end)
{
    *end = '\0';
    return std::string_view(out, size_t(end - out));
}

} // namespace

std::string_view FormatJsonNumber(double value, char (&out)[kJsonNumberChars])
{
    if (std::isnan(value) || std::isinf(value)) {
        std::memcpy(out, "null", 4);
        return Terminated(out, out + 4);
    }
    char *const last = out + kJsonNumberChars - 1;
    // to_chars with a precision prints as printf's "%.*g" does.
    std::to_chars_result r = std::to_chars(out, last, value, std::chars_format::general, 15);
    double back = 0.0;
    const std::from_chars_result read = std::from_chars(out, r.ptr, back);
    // A text that reads back past the largest double gives cJSON's scanf an
    // infinity, which its tolerance accepts.
    if (read.ec == std::errc::result_out_of_range && std::fabs(value) > 1.0)
        back = std::copysign(HUGE_VAL, value);
    else if (read.ec != std::errc{})
        back = 0.0;
    if (!CloseEnough(back, value))
        r = std::to_chars(out, last, value, std::chars_format::general, 17);
    return Terminated(out, r.ptr);
}

std::string_view FormatJsonNumber(int32_t value, char (&out)[kJsonNumberChars])
{
    // Ten digits at most: "%1.15g" never switches to an exponent for them.
    return Terminated(out, std::to_chars(out, out + kJsonNumberChars - 1, value).ptr);
}

} // namespace kx::profiles
