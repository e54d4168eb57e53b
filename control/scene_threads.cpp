// Scene operations of the scene dialog: recall, store and delete a scene
// stored in the amplifier, each on the scene worker behind the dialog's busy
// window.
//
// The workers get what they send as copies made here, on the GUI thread,
// and reach the windows only through posted messages and GuiCalls.
#include "control/equalizer_manager.h"

#include "link/send_command.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"
#include "ui/language_manager.h"

#include <initializer_list>

namespace kx {
namespace {

bool ValidScene(int scene) { return scene >= 1 && scene <= kSceneCount; }

} // namespace

QString EqualizerManager::SceneNameText(int scene) const
{
    if (!ValidScene(scene))
        return {};
    return QString::fromStdU16String(profiles::Utf16FromSceneNameSlot(sceneNames_[size_t(scene - 1)]));
}

bool EqualizerManager::StartSceneWork(const char *name, std::function<void()> job)
{
    if (readThread_.running.load() || sceneWorker_.Running()) {
        KX_LOG("%s not started: the amplifier is busy with another transfer\n", name);
        return false;
    }
    const std::string threadName = name;
    return sceneWorker_.Start([threadName, job = std::move(job)] {
        KX_LOG("%s start!\n", threadName.c_str());
        job();
        KX_LOG("%s end!\n", threadName.c_str());
    });
}

bool EqualizerManager::RecallScene(int scene, SceneDialogView &view)
{
    KX_LOG("LoadSence\n");
    if (!ValidScene(scene))
        return false;
    const QString name = SceneNameText(scene);
    const QString number = QString::number(scene);
    const QString question = name.isEmpty() ? FormatToken("${load_scene_tips2}", {number})
                                            : FormatToken("${load_scene_tips1}", {number, name});
    if (view.Ask(question) != 1)
        return false;
    if (readThread_.running.load() || sceneWorker_.Running()) {
        KX_LOG("LoadSenceThread not started: the amplifier is busy with another transfer\n");
        return false;
    }

    const WindowHandle dialog = view.Handle();
    PostMessage(dialog, WM_SHOW_LOADING, 0, 0);
    sceneId_ = scene;
    link_->Windows().scene.store(dialog);
    for (int c = 0; c < kOutputCount; ++c)
        readBandCounts_[size_t(c)] = live_.BandCount(c);
    readProgressTo_.store(dialog);
    return StartSceneWork("LoadSenceThread", [this, scene, dialog] {
        // Edits made meanwhile would mix with what the amplifier reports.
        link_->DisableQueue();
        const bool moved = link_->ReadScene(uint8_t(scene), 0);
        if (!moved)
            KX_LOG("ReadScene(%d, 0) got no reply\n", scene);
        const bool read = PC_UI_Status_Init() == 0;
        lastTransfer_ = {(moved ? 0 : 1) + readUnanswered_.load(), read && link_->IsOpen()};
        // Every reply of the read is posted before this call, so the views
        // are redone from the complete set.
        readProgressTo_.store(kNoWindow);
        guiCalls_.Post([this] {
            if (link_->IsOpen() && connected_)
                link_->EnableQueue();
            RefreshWindowFromModel();
            ResetHistory();  // the recalled scene is where undo starts
            TellUnreadValues();
        });
        PostMessage(dialog, WM_HIDE_LOADING, 0, 0);
    });
}

bool EqualizerManager::StoreScene(int scene, SceneDialogView &view)
{
    KX_LOG("SaveSence\n");
    if (!ValidScene(scene))
        return false;
    profiles::SceneNameSlot &slot = sceneNames_[size_t(scene - 1)];
    QString name = SceneNameText(scene);
    if (!name.isEmpty() && view.Ask(FormatToken("${save_scene_overwrite}", {QString::number(scene)})) != 1)
        return false;
    if (!view.EnterName(name))
        return false;

    slot = profiles::SceneNameSlotFromUtf16(name.toStdU16String());
    const profiles::DeviceSceneName deviceName = profiles::DeviceNameFromSlot(slot, SceneCodePage());
    if (!name.isEmpty()) {
        // Compared as stored, so a name cut to the slot's 7 characters is
        // compared cut. Several holders: the lowest scene is named.
        for (int other = 1; other <= kSceneCount; ++other) {
            if (other == scene || sceneNames_[size_t(other - 1)] != slot)
                continue;
            view.Tell(FormatToken("${same_name_tips}", {SceneNameText(scene), QString::number(other),
                                                        SceneNameText(other)}));
            slot = profiles::SceneNameSlot{};
            view.ShowNames();
            return false;
        }
    }
    view.ShowNames();
    if (readThread_.running.load() || sceneWorker_.Running()) {
        KX_LOG("SaveSenceThread not started: the amplifier is busy with another transfer\n");
        return false;
    }

    const WindowHandle dialog = view.Handle();
    PostMessage(dialog, WM_SHOW_LOADING, 0, 0);
    sceneId_ = scene;
    link_->Windows().scene.store(dialog);
    return StartSceneWork("SaveSenceThread", [this, scene, dialog, deviceName] {
        const bool named = Request(*link_, cmd::SetSceneName(uint8_t(scene), deviceName));
        if (!named)
            KX_LOG("SetSceneName(%d) got no reply\n", scene);
        PostMessage(dialog, WM_LOADING_PROGRESS, 1, 2);
        // The acknowledgement reaches the dialog as WM_READ_SENCE_VALUE.
        const bool stored = Request(*link_, cmd::SaveScene(uint8_t(scene), 0));
        if (!stored)
            KX_LOG("SaveScene(%d) got no reply\n", scene);
        PostMessage(dialog, WM_LOADING_PROGRESS, 2, 2);
        PostMessage(dialog, WM_HIDE_LOADING, 0, 0);
        if (!named || !stored)
            guiCalls_.Post([this] { ShowTips(QStringLiteral("${transfer_incomplete}")); });
    });
}

void EqualizerManager::DeleteStoredScene(int scene, SceneDialogView &view)
{
    KX_LOG("DeleteSence\n");
    if (!ValidScene(scene))
        return;
    if (readThread_.running.load() || sceneWorker_.Running()) {
        KX_LOG("DeleteSenceThread not started: the amplifier is busy with another transfer\n");
        return;
    }
    const WindowHandle dialog = view.Handle();
    PostMessage(dialog, WM_SHOW_LOADING, 0, 0);
    sceneId_ = scene;
    link_->Windows().scene.store(dialog);
    sceneNames_[size_t(scene - 1)] = profiles::SceneNameSlot{};
    view.ShowNames();
    (void)StartSceneWork("DeleteSenceThread", [this, scene, dialog] {
        // The busy window closes on the amplifier's acknowledgement; one
        // that cannot come (no reply, link gone) closes it here.
        if (!link_->DeleteScene(uint8_t(scene))) {
            KX_LOG("DeleteScene(%d) got no reply\n", scene);
            PostMessage(dialog, WM_HIDE_LOADING, 0, 0);
        }
    });
}

SceneDialogOps EqualizerManager::SceneOps()
{
    SceneDialogOps ops;
    ops.name = [this](int scene) { return SceneNameText(scene); };
    ops.sceneId = [this] { return sceneId_; };
    ops.setSceneId = [this](int id) { sceneId_ = id; };
    ops.opened = [this](WindowHandle dialog) {
        link_->Windows().scene.store(dialog);
        // Answered before the dialog can act, so the report never
        // overtakes a scene the user picks.
        if (link_->IsOpen() && !link_->Get_Scene_Id())
            KX_LOG("the current-scene request got no reply\n");
    };
    ops.act = [this](SceneMode mode, int scene, SceneDialogView &view) {
        switch (mode) {
        case SceneMode::Load:
            return RecallScene(scene, view);
        case SceneMode::SaveAs:
            return StoreScene(scene, view);
        case SceneMode::Delete:
            DeleteStoredScene(scene, view);
            return true;
        }
        return false;
    };
    ops.ask = [this](QWidget *, const QString &text) { return askEq_ ? askEq_(text) : 0; };
    ops.tell = [this](QWidget *, const QString &text) { ShowTips(text); };
    return ops;
}

void EqualizerManager::OpenSceneDialog(SceneMode mode)
{
    if (runSceneDialog_) {
        runSceneDialog_(mode);
        return;
    }
    CSceneWnd dialog(pm_ ? pm_->GetRoot() : nullptr, mode, SceneOps());
    if (!dialog.Prepare())
        return;
    (void)dialog.ShowModal();
    // Replies still on their way find no scene window.
    link_->Windows().scene.store(kNoWindow);
}

} // namespace kx
