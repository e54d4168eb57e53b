#pragma once
// The manual update window: the user picks a firmware archive
// ("KOV48U_MCU_UPG.bin"); the window prepares the package from it and runs
// the download tool. Opened from the option menu and for an amplifier that
// waits in its update mode.
#include "update/update_services.h"
#include "update/update_workspace.h"
#include "ui/window_impl_base.h"

#include <QPointer>
#include <atomic>
#include <memory>
#include <thread>

namespace kx {

class DeviceLink;

inline constexpr const char *kUserFirmwareFileName = "KOV48U_MCU_UPG.bin";

class CUpdateFwWnd : public WindowImplBase {
    Q_OBJECT
public:
    CUpdateFwWnd(QWidget *owner, DeviceLink &link, const UpdateServices &services, QString initialFile = {});
    ~CUpdateFwWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("UpdateFwWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_UPDATE_FW"); }

    [[nodiscard]] bool Prepare();

    // Shows the window modally; `shown` points at it meanwhile. Returns its close code.
    static int OpenManualUpdate(QWidget *parent, DeviceLink &link, const UpdateServices &services,
                                const QString &initialFile, QPointer<CUpdateFwWnd> *shown);

    // A new connection ends the window with 1; while a run is under way the
    // end waits for the run's outcome.
    void CloseForNewConnection();

    bool Busy() const { return busy_; }
    const QString &ChosenFile() const { return chosenFile_; }
    static int &TickCounter();

    void Notify(TNotifyUI &msg) override;

protected:
    void InitWindow() override;
    bool HandleCustomMessage(PostedMessage &msg) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void ChooseFile();
    void StartUpdate();
    void SetBusy(bool busy);
    void ShowProgress(int percent);
    // The run is over (outcome shown): its files go, a held close happens.
    void RunEnded();

    DeviceLink &link_;
    UpdateServices services_;
    QString chosenFile_;
    bool busy_ = false;
    bool closeHeld_ = false;
    int lastFocusReason_ = 0;
    std::unique_ptr<UpdateWorkspace> workspace_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
};

} // namespace kx
