#pragma once
// Small helpers shared by the channel-control sources of the controller.
#include "ui/language_manager.h"

#include <QAbstractSlider>
#include <QWidget>
#include <cmath>

namespace kx::channel_widgets {

inline constexpr int kSpeakerPositions = 24;  // positions 1..24 of the car picture

// The edit shows the "off" text (as typed, or as set from the token).
inline bool IsOffText(const QString &text)
{
    return text == Tr(QStringLiteral("${off}")) || text == QStringLiteral("${off}");
}

inline int SliderMinimum(const QWidget *w, int fallback)
{
    const auto *s = qobject_cast<const QAbstractSlider *>(w);
    return s ? s->minimum() : fallback;
}

inline void SetVisible(QWidget *w, bool visible)
{
    if (w)
        w->setVisible(visible);
}

inline int Tenths(float db) { return static_cast<int>(std::lround(static_cast<double>(db) * 10.0)); }

} // namespace kx::channel_widgets
