#pragma once
// The forced-update window: offered after connecting to an amplifier whose
// firmware is older than the release the program carries. It runs the
// download tool on the prepared package, waits for the amplifier to come
// back, optionally resets it to factory settings and waits once more.
#include "update/forced_update_stages.h"
#include "update/update_services.h"
#include "ui/window_impl_base.h"

#include <QPointer>
#include <atomic>
#include <thread>

namespace kx {

class DeviceLink;

class CForceUpdateWnd : public WindowImplBase {
    Q_OBJECT
public:
    CForceUpdateWnd(QWidget *owner, DeviceLink &link, QString firmwarePath, QString batchFile,
                    const UpdateServices &services);
    ~CForceUpdateWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("ForceUpdateWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_FORCE_UPDATE"); }

    [[nodiscard]] bool Prepare();

    // Shows the window modally; `shown` points at it meanwhile. Returns 1
    // when the update completed, otherwise the window's close code;
    // *reconnected tells whether the amplifier connected again meanwhile.
    static int OpenForcedUpdate(QWidget *parent, DeviceLink &link, const QString &firmwarePath,
                                const QString &batchFile, const UpdateServices &services,
                                QPointer<CForceUpdateWnd> *shown, bool *reconnected = nullptr);

    // The amplifier connected again while the window is open.
    void ContinueForcedUpdate();

    const ForcedUpdateStages &Stages() const { return stages_; }
    // The progress animation's counter, one for all forced-update windows.
    static int &TickCounter();

    void Notify(TNotifyUI &msg) override;

protected:
    void InitWindow() override;
    bool HandleCustomMessage(PostedMessage &msg) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Apply(const ForcedUpdateStages::Step &step);
    void ShowProgress(int percent);
    bool FactoryChecked() const;
    void StartDownloadWorker();
    void StartFactoryWorker();
    void JoinWorker();

    DeviceLink &link_;
    QString firmwarePath_;
    QString batchFile_;
    UpdateServices services_;
    ForcedUpdateStages stages_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool reconnected_ = false;
};

} // namespace kx
