#pragma once
// Geometry and keyboard walk of the input mixer: pure arithmetic, so the
// scales and the wrap-arounds are tested without a window.

namespace kx {

inline constexpr int kMixerLayoutRows = 6;   // input rows the layout has room for
inline constexpr int kMixerRowHeight = 83;   // layout pixels per input row

// A layout length at the window's DPI, rounded as the layout's own
// geometry is when it is scaled, so the window ends where its rows do.
int MixerScaled(int layoutPx, int dpi);

// Height of the window for `rows` input rows: the layout's height less one
// row height per row it does not show, at the window's DPI.
int MixerWindowHeight(int layoutHeight, int rows, int dpi);

struct MixerCell {
    int output = 0;
    int row = 0;
    bool operator==(const MixerCell &) const = default;
};

// The level edit the left or right key moves to: the previous or next
// output of the row, past output 8 to output 1 of the next row and before
// output 1 to output 8 of the previous row, rows wrapping within 0..rows-1.
MixerCell NextLevelCell(MixerCell from, int rows, bool right);

} // namespace kx
