#pragma once
// The offer of the carried firmware to an amplifier whose firmware is older
// (WM_FORCE_UPDATE on the main window): ask, prepare the package from the
// built-in archives, run the forced-update window, and read the amplifier
// again once the update has made it restart.
#include "update/force_update_wnd.h"
#include "update/update_services.h"

#include <QPointer>
#include <QString>
#include <functional>

namespace kx {

class EqualizerManager;

struct ForcedUpdateOffer {
    QWidget *owner = nullptr;
    EqualizerManager *manager = nullptr;
    UpdateServices services;
    // A "${tips}" question; only 1 is consent.
    std::function<int(const QString &text)> ask;
    // A one-button "${tips}" box.
    std::function<void(const QString &text)> tips;
    // Points at the forced-update window while it is open.
    QPointer<CForceUpdateWnd> *shown = nullptr;
};

// The text a failed preparation shows (code of the copy or of the package).
QString FilePrepareErrorText(int code);

void OfferForcedUpdate(const ForcedUpdateOffer &offer);

} // namespace kx
