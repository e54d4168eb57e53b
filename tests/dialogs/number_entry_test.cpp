/*
 * Tests the number parsing and formatting used by the memory window. Text is read as hex after 0x
 * or 0X, octal after a leading 0, and decimal otherwise, stopping at the first invalid digit and
 * wrapping modulo 2^32. The settings text is the signed 32-bit value.
 */
#include "dialogs/number_entry.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(MemoryNumberEntry, BasesDigitsAndWrap)
{
    struct Case {
        const char *text;
        uint32_t value;
    };
    // "08" gives 0 because 8 is not an octal digit, "12/5" stops at the slash, and "4294967296"
    // (2^32) wraps to 0.
    const Case cases[] = {
        {"", 0},           {"0x1F00", 7936},  {"0X1f00", 7936}, {"017", 15},      {"12ab", 12},
        {"08", 0},         {"0x", 0},         {"4096", 4096},   {"0xFFFFFFFF", 0xFFFFFFFFu},
        {"0x1FFFFFFFF", 0xFFFFFFFFu},  // modulo 2^32
        {"4294967296", 0}, {"12/5", 12},      {"abc", 0},       {"0", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseMemoryNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(MemoryNumberEntry, DisplayAndSettingsRoundTrip)
{
    EXPECT_EQ(FormatMemoryNumber(4096), "0x00001000");
    EXPECT_EQ(FormatMemoryNumber(0xFFFFFFFFu), "0xffffffff");
    EXPECT_EQ(MemorySettingText(0xFFFFFFFFu), "-1");
    EXPECT_EQ(MemorySettingText(4096), "4096");
    for (uint32_t v : {0u, 4096u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(MemoryFromSettingText(MemorySettingText(v)), v);
}

} // namespace
} // namespace kx
