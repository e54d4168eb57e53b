#pragma once
// The busy window: shown modally while a lengthy exchange runs; its owner
// closes it with 1 when the work is done. The initial read reports its
// progress, which the window shows as "done / total" and as a ring.
#include "controls/control_factory.h"
#include "ui/window_impl_base.h"

namespace kx {

class CLoadingWnd : public WindowImplBase {
    Q_OBJECT
public:
    explicit CLoadingWnd(QWidget *owner);

    QString GetWindowClassName() const override { return QStringLiteral("LoadingWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_LOADING"); }

    // Builds the window for its owner; call once before ShowModal.
    [[nodiscard]] bool Prepare();

    // `done` of `total` requests answered; a total of 0 or less is ignored.
    void SetProgress(int done, int total);
    // A wait with `left` of `all` seconds to go; the ring empties with it.
    void SetCountdown(int left, int all);

    void Notify(TNotifyUI &msg) override;

protected:
    // The panel's own controls (the busy ring, selected-state buttons).
    QWidget *CreateControl(const QString &className, QWidget *parent) override
    {
        return CreateCustomControl(className, parent);
    }
};

} // namespace kx
