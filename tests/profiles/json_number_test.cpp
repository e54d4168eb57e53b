// The writer's number texts are the ones cJSON itself prints.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "profiles/json_number.h"

namespace kx::test {
namespace {
using namespace profiles;

// cJSON's own unformatted printing of a single number node serves as the reference; the text is
// released with cJSON_free and the node with cJSON_Delete.
std::string CJsonPrints(double value)
{
    cJSON *n = cJSON_CreateNumber(value);
    char *text = cJSON_PrintUnformatted(n);
    std::string out = text;
    cJSON_free(text);
    cJSON_Delete(n);
    return out;
}

TEST(JsonNumber, SameTextAsCJsonForEveryKindOfValue)
{
    // Hand-picked values cover signed zero, integral values on both sides of the 15-digit
    // boundary, the smallest and largest magnitudes, NaN and both infinities.
    std::vector<double> values = {0.0, -0.0, 92.0, -60.0, 3e9, -3e9, 1e15, 1e16, 123456789012345678.0, 1e-7,
                                  0.7, 0.1, DBL_MAX, -DBL_MIN, DBL_TRUE_MIN, std::nan(""),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // Reals as the model holds them: float32 widened, across every exponent.
    for (uint32_t bits = 0; bits < 0xFF800000u; bits += 0x0001F3D7u)
        values.push_back(double(std::bit_cast<float>(bits)));
    for (float f : {0.7f, 5.8f, 1.234f, -2.5f, 0.1f, 9.0f, -12.3f, 14.999f})
        values.push_back(double(f));
    // A fixed seed makes the random doubles the same on every run; the mask clears the sign bit
    // and keeps the exponent below all ones, so every value is finite, and odd i flips the sign.
    std::mt19937_64 random(18);
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::bit_cast<double>(random() & 0x7FEFFFFFFFFFFFFFull) * (i % 2 ? 1 : -1));

    // Every mismatch is counted, but only the first five are reported.
    int mismatches = 0;
    for (double v : values) {
        // FormatJsonNumber writes into a buffer of kJsonNumberChars bytes and returns the text it
        // wrote.
        char text[kJsonNumberChars];
        const std::string ours(FormatJsonNumber(v, text));
        if (ours != CJsonPrints(v) && ++mismatches <= 5)
            ADD_FAILURE() << "value " << std::hexfloat << v << ": ours " << ours << ", cJSON " << CJsonPrints(v);
    }
    EXPECT_EQ(mismatches, 0) << " of " << values.size();

    // The int32 overload must match cJSON printing the same value as a double, INT_MIN and INT_MAX
    // included.
    for (int32_t v : {0, 1, -1, 92, -60, 20000, INT_MAX, INT_MIN, 1000000000, -999999999}) {
        char text[kJsonNumberChars];
        EXPECT_EQ(std::string(FormatJsonNumber(v, text)), CJsonPrints(double(v)));
    }
}

} // namespace
} // namespace kx::test
