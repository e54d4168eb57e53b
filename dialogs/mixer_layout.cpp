/*
 * Pure arithmetic for the mixer window: DPI scaling that rounds half away from zero, the window
 * height for the number of shown rows, and the left and right walk over the eight outputs.
 */
#include "dialogs/mixer_layout.h"

namespace kx {
namespace {
constexpr int kOutputs = 8;
constexpr double kBaseDpi = 96.0;
} // namespace

int MixerScaled(int layoutPx, int dpi)
{
    const double v = layoutPx * (dpi / kBaseDpi);
    // At 144 dpi, 83 px becomes 124.5, and the added 0.5 makes it 125.
    return int(v + (v >= 0 ? 0.5 : -0.5));
}

int MixerWindowHeight(int layoutHeight, int rows, int dpi)
{
    return MixerScaled(layoutHeight + (rows - kMixerLayoutRows) * kMixerRowHeight, dpi);
}

MixerCell NextLevelCell(MixerCell from, int rows, bool right)
{
    if (rows <= 0)
        return from;
    MixerCell to = from;
    if (right) {
        if (++to.output == kOutputs) {
            to.output = 0;
            to.row = (from.row + 1) % rows;
        }
    } else if (--to.output < 0) {
        to.output = kOutputs - 1;
        to.row = (from.row - 1 + rows) % rows;
    }
    return to;
}

} // namespace kx
