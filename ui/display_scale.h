#pragma once
// Display scale: which screen decides the size of the panel, and how big the
// panel is drawn on it. Pure arithmetic, so the monitor cases can be tested
// without screens.
#include <string>
#include <vector>

namespace kx {

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct DisplayScale {
    ScreenRect screen;  // the deciding screen
    float scale = 1.0f;
    int dpi = 96;
};

inline constexpr int kBaseDpi = 96;

// primary: the primary screen's size; monitors: every monitor, the primary
// one included. The widest candidate decides; on equal width the earlier one.
DisplayScale ComputeDisplayScale(int primaryWidth, int primaryHeight,
                                 const std::vector<ScreenRect> &monitors);

int DpiForScale(float scale);

// 80, 100, 125, 150, 200 or 300.
int ImagePercentForDpi(int dpi);

// "images/car.png" at DPI 144 -> "images/car@150.png"; DPI 96 -> unchanged.
std::string ImageVariantName(const std::string &name, int dpi);

} // namespace kx
