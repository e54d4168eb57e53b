#pragma once
// The scene dialog: ten rows for the amplifier's stored scenes, in one of
// three modes (load, save as, delete). What an action does is the
// controller's; the dialog shows the names, marks the current row, asks and
// tells through the functions it is given, and owns the busy window of the
// work it started.
#include "controls/control_factory.h"
#include "ui/window_impl_base.h"

#include <functional>

namespace kx {

class CLoadingWnd;

// What a scene operation needs of the dialog it was started from.
class SceneDialogView {
public:
    virtual ~SceneDialogView() = default;
    // Where the work posts WM_SHOW_LOADING, WM_HIDE_LOADING and progress.
    virtual WindowHandle Handle() const = 0;
    // A "${tips}" question; only 1 is consent.
    virtual int Ask(const QString &text) = 0;
    // A one-button "${tips}" box.
    virtual void Tell(const QString &text) = 0;
    // The name entry; true (and `name` set) when confirmed.
    virtual bool EnterName(QString &name) = 0;
    // Row labels from the name slots again.
    virtual void ShowNames() = 0;
};

enum class SceneMode { Load = 0, SaveAs = 1, Delete = 2 };

struct SceneDialogOps {
    std::function<QString(int scene)> name;               // slot of scene 1..10
    std::function<int()> sceneId;                          // the controller's mSceneId
    std::function<void(int)> setSceneId;
    // The dialog is up: make it the scene window, ask for the current scene.
    std::function<void(WindowHandle)> opened;
    // The mode's action on scene 1..10; true when it was accepted.
    std::function<bool(SceneMode, int scene, SceneDialogView &)> act;
    std::function<int(QWidget *owner, const QString &text)> ask;
    std::function<void(QWidget *owner, const QString &text)> tell;
    // Unset: CNameMsgWnd.
    std::function<bool(QWidget *owner, QString &name)> enterName;
};

class CSceneWnd : public WindowImplBase, public SceneDialogView {
    Q_OBJECT
public:
    static constexpr quint32 kCurrentRowColour = 0xFFF6CE1Du;  // red 246, green 206, blue 29

    CSceneWnd(QWidget *owner, SceneMode mode, SceneDialogOps ops);
    ~CSceneWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("MsgWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_SENCE_PROFILE"); }

    // Builds the window, its rows and titles; tells the controller it is up.
    [[nodiscard]] bool Prepare();

    // Row 0..9 gets the current-row colour, the others none; -1 none.
    void UpdateCurrentScene(int row);
    int MarkedRow() const { return marked_; }
    QWidget *Row(int row) const;
    // The busy window of the work in progress, if any.
    CLoadingWnd *Loading() const { return loading_; }

    // SceneDialogView
    WindowHandle Handle() const override { return GetHWND(); }
    int Ask(const QString &text) override;
    void Tell(const QString &text) override;
    bool EnterName(QString &name) override;
    void ShowNames() override;

    void Notify(TNotifyUI &msg) override;

protected:
    bool HandleCustomMessage(PostedMessage &msg) override;
    QWidget *CreateControl(const QString &className, QWidget *parent) override
    {
        return CreateCustomControl(className, parent);
    }

private:
    void Act(int row, bool fromActivate);
    void ShowLoading();
    void HideLoading();

    SceneMode mode_;
    SceneDialogOps ops_;
    int marked_ = -1;
    CLoadingWnd *loading_ = nullptr;
};

} // namespace kx
