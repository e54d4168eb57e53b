/*
 * Reads the primary screen's size and every screen's geometry, logs them and hands them to
 * ComputeDisplayScale for the session's DPI and screen size.
 */
#include "ui/screens.h"

#include "platform/log/diag_log.h"

#include <QGuiApplication>
#include <QScreen>

namespace kx {

DisplayScale QueryDisplayScale()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    const QRect p = primary->geometry();
    KX_LOG("m_MainScreen (%d,%d,%d,%d)\n", 0, 0, p.width(), p.height());
    const QRect v = primary->virtualGeometry();
    KX_LOG("m_VirtualScreen (%d,%d,%d,%d)\n", v.left(), v.top(), v.left() + v.width(), v.top() + v.height());

    // Each monitor as left, top, right, bottom, right and bottom one past the last pixel: a
    // 1920-wide screen at x 0 gives right 1920.
    std::vector<ScreenRect> monitors;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        monitors.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    const DisplayScale scale = ComputeDisplayScale(p.width(), p.height(), monitors);
    KX_LOG("screen size %d x %d\n", scale.screen.right, scale.screen.bottom);
    KX_LOG("DPI %d\n", scale.dpi);
    return scale;
}

} // namespace kx
