#pragma once
// The scene dialog's side for the benchmarks, answered at once: yes to
// every question and a fixed name. Busy windows go to `window` (none by
// default).
#include "dialogs/scene_wnd.h"

namespace kx::bench {

class AnsweringSceneView final : public SceneDialogView {
public:
    explicit AnsweringSceneView(WindowHandle window = kNoWindow) : window_(window) {}
    WindowHandle Handle() const override { return window_; }
    int Ask(const QString &) override { return 1; }
    void Tell(const QString &) override {}
    bool EnterName(QString &name) override
    {
        name = QStringLiteral("Bench");
        return true;
    }
    void ShowNames() override {}

private:
    WindowHandle window_;
};

} // namespace kx::bench
