// The mixer window's height per row count and scale, and the walk of the
// arrow keys through the level edits.
#include "dialogs/mixer_layout.h"

#include <gtest/gtest.h>

namespace kx {

void PrintTo(const MixerCell &c, std::ostream *os) { *os << "output " << c.output << ", row " << c.row; }

namespace {

TEST(MixerLayout, EachMissingRowTakesItsScaledHeightOff)
{
    constexpr int kLayoutHeight = 566;
    const struct {
        int rows, dpi, height;
    } cases[] = {
        {6, 96, 566}, {2, 96, 234}, {0, 96, 68}, {4, 96, 400},
        {0, 144, 102}, {2, 144, 351},
        // 234 * 1.25 = 292.5: rounded like the scaled rows themselves, so the
        // last row's bottom edge is not cut off by a pixel.
        {2, 120, 293}, {4, 120, 500},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MixerWindowHeight(kLayoutHeight, c.rows, c.dpi), c.height) << c.rows << " rows at " << c.dpi;
    EXPECT_EQ(MixerScaled(1148, 144), 1722);
}

TEST(MixerLayout, ArrowKeysWalkTheRowsAroundTheirEnds)
{
    const struct {
        MixerCell from;
        int rows;
        bool right;
        MixerCell to;
    } cases[] = {
        {{3, 0}, 2, true, {4, 0}},  {{7, 0}, 2, true, {0, 1}},  {{7, 1}, 2, true, {0, 0}},
        {{0, 1}, 2, false, {7, 0}}, {{0, 0}, 2, false, {7, 1}}, {{0, 0}, 4, false, {7, 3}},
        {{7, 3}, 4, true, {0, 0}},  {{5, 2}, 4, false, {4, 2}},
    };
    for (const auto &c : cases) {
        const MixerCell to = NextLevelCell(c.from, c.rows, c.right);
        EXPECT_EQ(to, c.to) << c.from.output << "," << c.from.row << (c.right ? " right" : " left");
    }
}

} // namespace
} // namespace kx
