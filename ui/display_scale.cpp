#include "ui/display_scale.h"

#include <algorithm>

namespace kx {

DisplayScale ComputeDisplayScale(int primaryWidth, int primaryHeight,
                                 const std::vector<ScreenRect> &monitors)
{
    // The primary monitor sits at 0,0 and is already known; the others are
    // ordered left to right, then top to bottom.
    std::vector<ScreenRect> others;
    for (const ScreenRect &m : monitors)
        if (m.left != 0 || m.top != 0)
            others.push_back(m);
    std::sort(others.begin(), others.end(), [](const ScreenRect &a, const ScreenRect &b) {
        return a.left != b.left ? a.left < b.left : a.top < b.top;
    });

    std::vector<ScreenRect> candidates{ScreenRect{0, 0, primaryWidth, primaryHeight}};
    const size_t extra = monitors.empty() ? 0 : monitors.size() - 1;
    for (size_t i = 0; i < extra && i < others.size(); ++i)
        candidates.push_back(others[i]);

    DisplayScale out;
    out.screen = candidates.front();
    for (const ScreenRect &c : candidates)
        if (c.Width() > out.screen.Width())
            out.screen = c;

    // Width and height of the screen itself: a monitor right of the primary
    // one has a right edge far beyond its own width.
    const float sx = float(out.screen.Width()) / 1280.0f;
    const float sy = float(out.screen.Height()) / 720.0f;
    out.scale = std::min(sx, sy);
    out.dpi = DpiForScale(out.scale);
    return out;
}

int DpiForScale(float scale)
{
    if (scale < 1.0f) return 77;
    if (scale < 1.25f) return 96;
    if (scale < 1.5f) return 120;
    if (scale < 2.0f) return 144;
    if (scale < 3.0f) return 192;
    return 288;
}

int ImagePercentForDpi(int dpi)
{
    switch (dpi) {
    case 77: return 80;
    case 120: return 125;
    case 144: return 150;
    case 192: return 200;
    case 288: return 300;
    default: return 100;
    }
}

std::string ImageVariantName(const std::string &name, int dpi)
{
    const int percent = ImagePercentForDpi(dpi);
    if (percent == 100)
        return name;
    const size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = name.size();
    return name.substr(0, dot) + "@" + std::to_string(percent) + name.substr(dot);
}

} // namespace kx
