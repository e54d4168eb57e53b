/*
 * Busy window whose ring and text show either request progress or a countdown. Both setters clamp
 * their count into 0..total and set the ring's range again on every call, so progress and
 * countdown can share the one ring. Prepare must run first, since the ring and text are looked up
 * in the built layout.
 */
#include "dialogs/loading_wnd.h"

#include "dialogs/dialog_setup.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QProgressBar>
#include <algorithm>

namespace kx {

CLoadingWnd::CLoadingWnd(QWidget *owner) : WindowImplBase(owner)
{
    UseDialogFlags(*this);
}

bool CLoadingWnd::Prepare()
{
    if (!CreateDialog(*this, parentWidget(), QStringLiteral("loadingwnd")))
        return false;
    // Nothing done yet: an empty ring until the first progress arrives.
    if (auto *ring = GetPaintManager().FindControl<QProgressBar>("loading_progress")) {
        ring->setRange(0, 100);
        ring->setValue(0);
    }
    return true;
}

void CLoadingWnd::SetProgress(int done, int total)
{
    // A total of zero or less leaves the ring and the text as they were.
    if (total <= 0)
        return;
    // Example: done 12 of total 10 shows 10 / 10, and done -3 shows 0 / 10.
    done = std::clamp(done, 0, total);
    CPaintManagerUI &pm = GetPaintManager();
    if (auto *ring = pm.FindControl<QProgressBar>("loading_progress")) {
        ring->setRange(0, total);
        ring->setValue(done);
    }
    if (QWidget *text = pm.FindControl("loading_text"))
        SetText(text, QStringLiteral("%1\n%2 / %3").arg(Tr(QStringLiteral("${loading}"))).arg(done).arg(total));
}

void CLoadingWnd::SetCountdown(int left, int all)
{
    if (all <= 0)
        return;
    left = std::clamp(left, 0, all);
    CPaintManagerUI &pm = GetPaintManager();
    if (auto *ring = pm.FindControl<QProgressBar>("loading_progress")) {
        ring->setRange(0, all);
        // The ring holds the seconds left, so with all 30 and left 10 it is a third full and
        // empties as the wait runs down.
        ring->setValue(left);
    }
    if (QWidget *text = pm.FindControl("loading_text"))
        SetText(text, Tr(QStringLiteral("${loading_countdown}")).replace(QLatin1String("%d"), QString::number(left)));
}

void CLoadingWnd::Notify(TNotifyUI &msg)
{
    if (ClickedName(msg) == QLatin1String("closebtn"))
        Close(0);
}

} // namespace kx
