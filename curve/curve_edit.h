#pragma once
// What a drag on the equaliser curve changed, as the curve control reports
// it: which point moved and where it now stands. The controller decides the
// edit from this and the model; it never reads the control back.
#include "model/eq_band.h"

namespace kx {

enum class CurvePointKind { Band = 0, HighPass = 1, LowPass = 2 };

struct CurveEdit {
    CurvePointKind kind = CurvePointKind::Band;
    int band = -1;    // the band selected last (kind Band: the one moved)
    EqBand point{};   // kind Band: its frequency, Q and gain as dragged
    int hz = -1;      // HighPass, LowPass: the handle's frequency
};

// The notification type the curve raises for each kind.
inline const char *CurveNotificationType(CurvePointKind kind)
{
    switch (kind) {
    case CurvePointKind::HighPass: return "equalizer_hp";
    case CurvePointKind::LowPass: return "equalizer_lp";
    case CurvePointKind::Band: break;
    }
    return "equalizer_eq";
}

} // namespace kx
