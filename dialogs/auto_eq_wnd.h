#pragma once
// The measurement and automatic EQ dialog of the output being edited:
// import a measurement, choose the target, range, smoothing, fit mode and
// maximum boost, preview the fit on the curve and apply it. The session
// and the curve live on in the main window when the dialog closes; the
// dialog only edits them.
#include "controls/control_factory.h"
#include "control/auto_eq_session.h"
#include "ui/window_impl_base.h"

#include <QString>
#include <functional>
#include <optional>

namespace kx {

// What the dialog needs of the controller.
struct AutoEqDialogOps {
    std::function<int()> currentOutput;
    std::function<AutoEqSession &()> session;
    std::function<const ParameterSet &()> live;
    // Curve, traces and band rows shown again from the model and the session.
    std::function<void()> redraw;
    // Fits the current output; the preview shows on the curve.
    std::function<measure::FitResult()> fit;
    // Takes a fit in as one edit and sends it.
    std::function<void(const measure::FitResult &)> apply;
    // An existing file to read, empty when cancelled; unset: a file dialog.
    std::function<QString(QWidget *parent)> chooseFile;
};

class CAutoEqWnd : public WindowImplBase {
    Q_OBJECT
public:
    CAutoEqWnd(QWidget *owner, AutoEqDialogOps ops);

    QString GetWindowClassName() const override { return QStringLiteral("AutoEqWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_AUTO_EQ"); }

    [[nodiscard]] bool Prepare();
    static int Open(QWidget *owner, AutoEqDialogOps ops);

    void Notify(TNotifyUI &msg) override;

    // The text under the settings, as shown (tests).
    QString ResultText() const;

protected:
    QWidget *CreateControl(const QString &className, QWidget *parent) override
    {
        return CreateCustomControl(className, parent);
    }
    void InitWindow() override;
    void OnClose() override;

private:
    QWidget *Ctl(const char *name) const;
    measure::OutputSession *Settings() const;
    void ShowSettings();
    // Reads every setting control into the session; a value out of its
    // limits is put back within them and shown so.
    void TakeSettings();
    void SessionChanged();
    void ShowStatus(const QString &lead = {});
    void Import(bool target);
    void Fit();
    void Apply();

    AutoEqDialogOps ops_;
    int output_ = 0;
    std::optional<measure::FitResult> fit_;
};

} // namespace kx
