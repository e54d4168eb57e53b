#pragma once
// The main window's crossover and equaliser controls, looked up once by name.
// Any of them may be missing from a layout: every use checks for null.
#include "control/equalizer_manager.h"
#include "curve/equalizer_widget.h"

#include <QWidget>
#include <array>

namespace kx {

struct EqualizerManager::EqControls {
    QWidget *hpType = nullptr, *lpType = nullptr;
    QWidget *hpSlope = nullptr, *lpSlope = nullptr;
    QWidget *hpFreq = nullptr, *lpFreq = nullptr;
    std::array<QWidget *, kMaxBands> freq{}, q{}, gain{}, slider{}, enable{};
    QWidget *bypass = nullptr;
    QWidget *mode = nullptr;
    UIEqualizer *curve = nullptr;
};

} // namespace kx
