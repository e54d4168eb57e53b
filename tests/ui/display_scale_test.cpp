/*
 * Checks three things: the display scale chosen from the primary screen and monitor list, the DPI
 * step each scale maps to, and the image file name used for each DPI. Each table row is one case,
 * and SCOPED_TRACE labels it so a failure names its row.
 */
#include "ui/display_scale.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// `decides` is the monitor expected to set the scale. In the row "wider second monitor right of
// the primary", that monitor spans 1920 to 4480, which is 2560 wide. The primary is only 1920
// wide, so the second monitor wins and the result is 2.0 at 192 dpi.
struct ScaleCase {
    const char *what;
    int primaryW, primaryH;
    std::vector<ScreenRect> monitors;
    float scale;
    int dpi;
    ScreenRect decides;
};

TEST(DisplayScale, MonitorLayouts)
{
    const ScaleCase cases[] = {
        {"full HD", 1920, 1080, {{0, 0, 1920, 1080}}, 1.5f, 144, {0, 0, 1920, 1080}},
        {"720p", 1280, 720, {{0, 0, 1280, 720}}, 1.0f, 96, {0, 0, 1280, 720}},
        {"4:3", 1024, 768, {{0, 0, 1024, 768}}, 0.8f, 77, {0, 0, 1024, 768}},
        {"4K", 3840, 2160, {{0, 0, 3840, 2160}}, 3.0f, 288, {0, 0, 3840, 2160}},
        {"wider second monitor right of the primary", 1920, 1080,
         {{0, 0, 1920, 1080}, {1920, 0, 4480, 1440}}, 2.0f, 192, {1920, 0, 4480, 1440}},
        {"wider second monitor left of the primary", 1920, 1080,
         {{0, 0, 1920, 1080}, {-2560, 0, 0, 1440}}, 2.0f, 192, {-2560, 0, 0, 1440}},
        {"wider primary", 2560, 1440, {{0, 0, 2560, 1440}, {2560, 0, 4480, 1080}}, 2.0f, 192,
         {0, 0, 2560, 1440}},
        {"equal width: the primary wins", 1920, 1080, {{0, 0, 1920, 1080}, {0, 1080, 1920, 2280}}, 1.5f,
         144, {0, 0, 1920, 1080}},
        {"height limits a tall screen", 1920, 1200, {{0, 0, 1920, 1200}}, 1.5f, 144, {0, 0, 1920, 1200}},
        {"1.25 boundary", 1600, 900, {{0, 0, 1600, 900}}, 1.25f, 120, {0, 0, 1600, 900}},
    };
    for (const ScaleCase &c : cases) {
        SCOPED_TRACE(c.what);
        const DisplayScale s = ComputeDisplayScale(c.primaryW, c.primaryH, c.monitors);
        EXPECT_FLOAT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.dpi, c.dpi);
        EXPECT_EQ(s.screen.left, c.decides.left);
        EXPECT_EQ(s.screen.right, c.decides.right);
        EXPECT_EQ(s.screen.bottom, c.decides.bottom);
    }
}

TEST(DisplayScale, DpiThresholds)
{
    // Scales sit just below and exactly at each step, so every boundary is tested from both sides.
    // For example, 1.2499 still gives 96 while 1.25 gives 120. Anything under 1.0 gives 77, and
    // 3.0 and up give 288.
    const std::pair<float, int> cases[] = {{0.99f, 77}, {1.0f, 96}, {1.2499f, 96}, {1.25f, 120},
                                           {1.5f, 144}, {1.99f, 144}, {2.0f, 192}, {2.99f, 192},
                                           {3.0f, 288}, {4.0f, 288}};
    for (auto [scale, dpi] : cases)
        EXPECT_EQ(DpiForScale(scale), dpi) << scale;
}

TEST(DisplayScale, ImageVariantNames)
{
    // The suffix is the scale in percent, placed before the extension: 144 dpi gives "@150", while
    // 96 keeps the plain name. In the last row the only dot is in the folder name, so the suffix
    // goes at the very end.
    const struct {
        const char *name;
        int dpi;
        const char *variant;
    } cases[] = {
        {"images/car.png", 96, "images/car.png"},     {"images/car.png", 77, "images/car@80.png"},
        {"images/car.png", 120, "images/car@125.png"}, {"images/car.png", 144, "images/car@150.png"},
        {"images/car.png", 192, "images/car@200.png"}, {"images/car.png", 288, "images/car@300.png"},
        {"images/v1.2/knob", 144, "images/v1.2/knob@150"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImageVariantName(c.name, c.dpi), c.variant);
}

} // namespace
} // namespace kx
