/*
 * Sets up the controller: the constructor numbers the cached scene sets, Init binds the window,
 * its controls and the undo and redo keys and then starts an empty history, and two lookups map
 * scene numbers to sets.
 */
#include "control/equalizer_manager.h"

#include "control/edit_input.h"
#include "platform/log/diag_log.h"

#include <QCoreApplication>

namespace kx {

EqualizerManager::EqualizerManager(LinkOptions linkOptions)
    : link_(std::make_unique<DeviceLink>(std::move(linkOptions))), editInput_(std::make_unique<EditInput>())
{
    // scenes_[i] carries scene i + 1, so each cached set already addresses its stored scene.
    for (int i = 0; i < kSceneCount; ++i)
        scenes_[static_cast<size_t>(i)].scene = static_cast<uint8_t>(i + 1);
}

EqualizerManager::~EqualizerManager() = default;

void EqualizerManager::Init(CPaintManagerUI *pm, WindowHandle mainWindow)
{
    pm_ = pm;
    mainWnd_ = mainWindow;
    link_->Windows().main.store(mainWindow);
    InitChannelControls();
    InitInputControls();
    // Gestures are watched everywhere (a dialog's slider drag is one step too).
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(editInput_.get());
    // Undo and redo keys are watched from the window's root; with no paint manager, a null root is
    // passed.
    editInput_->WatchKeys(pm ? pm->GetRoot() : nullptr, [this] { (void)Undo(); }, [this] { (void)Redo(); });
    ResetHistory();
}

ParameterSet *EqualizerManager::SceneSet(int scene)
{
    if (scene < 1 || scene > kSceneCount)
        return nullptr;
    return &scenes_[static_cast<size_t>(scene - 1)];
}

ParameterSet *EqualizerManager::SetForScene(int scene)
{
    return scene == 0 ? &live_ : SceneSet(scene);
}

} // namespace kx
