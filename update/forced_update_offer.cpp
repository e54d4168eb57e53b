/*
 * Offers the forced update and, when the user accepts, prepares the package and runs the update
 * window. The firmware archive is copied into a fresh UpdateWorkspace and unpacked by
 * PreparePackage. The window runs while the manager is flagged as busy. The workspace is removed
 * on every path after it is created, and the amplifier read is started again when the window
 * either completed the update or saw a reconnection.
 */
#include "update/forced_update_offer.h"

#include "control/equalizer_manager.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"
#include "platform/product/product.h"
#include "ui/language_manager.h"
#include "update/package.h"
#include "update/update_workspace.h"

namespace kx {

namespace {

// This caps the question text at 1023 characters before it is shown.
constexpr int kMaxOfferText = 1023;

} // namespace

QString FilePrepareErrorText(int code)
{
    return QStringLiteral("File prepare error. error code %1").arg(code);
}

void OfferForcedUpdate(const ForcedUpdateOffer &offer)
{
    EqualizerManager &manager = *offer.manager;
    if (EqualizerManager::NoForceUpdateMarker())
        return;
    const ParameterSet &live = manager.Live();
    const QString question = FormatInts(Tr(QStringLiteral("${update_tips}")),
                                        {live.mainVersion, live.slaveVersion, kInnerFwMain, kInnerFwSlave})
                                 .left(kMaxOfferText);
    // Only an answer of 1 goes ahead; any other value leaves without touching files.
    if (offer.ask(question) != 1)
        return;
    KX_LOG("Start force update!\n");

    // Everything the update writes lives in this folder and goes with it.
    std::unique_ptr<UpdateWorkspace> workspace = UpdateWorkspace::Create(nullptr);
    // When no workspace can be created, the error shown is code 5 (CreateFailed). Otherwise the
    // code is taken from the copy and, when the copy was written, from PreparePackage; only 0
    // continues.
    int code = static_cast<int>(CopyCode::CreateFailed);
    CopyResult copy;
    PackageResult package;
    if (workspace) {
        copy = CopyResourceToTemp(offer.services.resources, workspace->Path(), kFirmwareArchiveCopy,
                                  kFirmwareResource, kResourceType);
        code = static_cast<int>(copy.code);
        if (copy.code == CopyCode::Written) {
            package = PreparePackage(offer.services.resources, workspace->Path(), copy.path, offer.services.password);
            code = static_cast<int>(package.code);
        }
    }
    if (code != 0) {
        // The workspace is removed before the error is shown, so no half-prepared folder remains
        // while the message is open.
        workspace.reset();
        offer.tips(FilePrepareErrorText(code));
        return;
    }

    // The running flag brackets exactly the modal run and is cleared before any reconnect handling
    // below.
    manager.SetForceUpdateRunning(true);
    bool reconnected = false;
    const int result = CForceUpdateWnd::OpenForcedUpdate(
        offer.owner, manager.Link(), QString::fromStdString(copy.path), QString::fromStdString(package.batchFile),
        offer.services, offer.shown, &reconnected);
    manager.SetForceUpdateRunning(false);
    workspace.reset();

    // A reconnection during the window skipped the amplifier's read: read it
    // now, or the panel would show a connected amplifier with its queue off.
    if (result == 1 || (reconnected && manager.Link().IsOpen())) {
        manager.Link().DisableQueue();
        PostMessage(manager.MainWindow(), WM_SHOW_LOADING, 0, 0);
        manager.StartInitialRead();
    }
}

} // namespace kx
