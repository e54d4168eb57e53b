// Scenes and profiles: the scene menu's operations. Profile files are read
// into and written from the model here; the scene dialog's actions and the
// transfer threads are in scene_threads.cpp and transfer_threads.cpp.
#include "control/equalizer_manager.h"

#include "curve/response.h"
#include "link/command_data.h"
#include "link/reply_records.h"
#include "platform/log/diag_log.h"
#include "platform/qt/settings.h"
#include "profiles/profile_files.h"

#include <QFile>
#include <QTimer>
#include <functional>

namespace kx {
using profiles::ProfileKind;

namespace {

std::string FileName(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Profiles named by their extension: ".wpf" is a whole configuration, any
// other a scene profile (the save dialog's "all files" filter gives ".txt").
ProfileKind KindOfFile(const std::string &path)
{
    return profiles::ProfileKindOfName(path).value_or(ProfileKind::Scene);
}

// Runs `open` once no connection read is running (the read would overwrite
// what the file sets), and through the event queue, so it comes after
// every message that read posted.
void WhenReadIsOver(QObject *context, std::function<bool()> reading, std::function<void()> open)
{
    if (reading()) {
        QTimer::singleShot(50, context, [=] { WhenReadIsOver(context, reading, open); });
        return;
    }
    QMetaObject::invokeMethod(context, open, Qt::QueuedConnection);
}

} // namespace

std::string EqualizerManager::SceneCodePage() const
{
    if (!codePage_.empty())
        return codePage_;
    return Settings()
        .ReadString(QString::fromLatin1(profiles::kSceneCodePageKey), QString::fromLatin1(profiles::kDefaultSceneCodePage))
        .toStdString();
}

void EqualizerManager::ReadSenceValueCallback(PostedMessage &msg)
{
    KX_LOG("ReadSenceValueCallback 0x%02x\n", unsigned(msg.wParam));
    switch (msg.wParam) {
    case flash::SCENE_NAME: {
        const auto *rec = dynamic_cast<const SceneNameReply *>(msg.record.get());
        // A record for a scene the panel has no slot for is dropped.
        if (!rec || rec->index < 0 || rec->index >= kSceneCount) {
            KX_LOG("scene name for index %d dropped\n", rec ? rec->index : -1);
            break;
        }
        sceneNames_[size_t(rec->index)] = profiles::SlotFromDeviceName(rec->name, SceneCodePage());
        break;
    }
    case flash::SCENE_VALID:
        if (const auto *mask = dynamic_cast<const IntReply *>(msg.record.get()))
            KX_LOG("FLASH_SCENE_VALID 0x%02x\n", unsigned(mask->value));
        break;
    default:
        break;
    }
    msg.record.reset();
}

void EqualizerManager::LoadSenceConfigFromDSP()
{
    KX_LOG("EqualizerManager::LoadSenceConfigFromDSP\n");
    OpenSceneDialog(SceneMode::Load);
}

void EqualizerManager::SaveSenceConfigToDSP()
{
    KX_LOG("EqualizerManager::SaveSenceConfigToDSP\n");
    OpenSceneDialog(SceneMode::SaveAs);
}

void EqualizerManager::DeleteDSPSenceConfig()
{
    KX_LOG("EqualizerManager::DeleteDSPSenceConfig\n");
    OpenSceneDialog(SceneMode::Delete);
}

void EqualizerManager::LoadSenceConfigFromFile()
{
    KX_LOG("EqualizerManager::LoadSenceConfigFromFile\n");
    const QString path = profileDialogs_.Open(pm_ ? pm_->GetRoot() : nullptr, ProfileKind::Scene);
    if (!path.isEmpty())
        LoadProfile(FileName(path), ProfileKind::Scene);
}

void EqualizerManager::SaveSenceConfigToFile()
{
    KX_LOG("EqualizerManager::SaveSenceConfigToFile\n");
    const QString path = profileDialogs_.Save(pm_ ? pm_->GetRoot() : nullptr, ProfileKind::Scene);
    if (path.isEmpty())
        return;
    if (profiles::SaveSceneProfile(FileName(path), live_,
                                   [this](const char *token) { ShowTips(QString::fromLatin1(token)); }))
        SaveMeasureSidecar(FileName(path));
}

void EqualizerManager::LoadWholeConfigFromFile()
{
    KX_LOG("EqualizerManager::LoadWholeConfigFromFile\n");
    const QString path = profileDialogs_.Open(pm_ ? pm_->GetRoot() : nullptr, ProfileKind::Whole);
    if (!path.isEmpty())
        LoadProfile(FileName(path), ProfileKind::Whole);
}

void EqualizerManager::OpenProfileFile(const std::string &path)
{
    KX_LOG("open %s from the command line\n", path.c_str());
    const ProfileKind kind = KindOfFile(path);
    QWidget *window = pm_ ? pm_->GetRoot() : nullptr;
    if (!window) {
        LoadProfile(path, kind);
        return;
    }
    WhenReadIsOver(
        window, [this] { return readThread_.running.load(); }, [this, path, kind] { LoadProfile(path, kind); });
}

void EqualizerManager::LoadProfile(const std::string &path, ProfileKind kind)
{
    const auto show = [this](const char *token) { ShowTips(QString::fromLatin1(token)); };
    const ParameterSet before = live_;
    const bool loaded = kind == ProfileKind::Scene
                            ? profiles::LoadSceneProfile(path, live_, show)
                            : profiles::LoadWholeConfig(path, live_, scenes_, sceneNames_, show);
    // A file that failed half way resets the live set; the window shows
    // what the model holds either way.
    if (loaded || live_ != before)
        RefreshWindowFromModel();
    if (loaded) {
        // A scene profile is one step back to the tuning before it; a whole
        // configuration also rewrote the stored scenes, which undo cannot
        // bring back, so it starts the history anew.
        history_.Reset(kind == ProfileKind::Scene ? static_cast<const ParameterValues &>(before) : live_);
        history_.Record(live_, history::EditHistory::kNoGesture);
        LoadMeasureSidecar(path);
        SendLoadedProfileToDevice(kind);
    } else if (live_ != before) {
        ResetHistory();  // a file that failed half way left defaults the amplifier never got
    }
}

void EqualizerManager::RefreshWindowFromModel()
{
    UpdateAllVolumeEdit();
    ShowMainMute();
    ShowAcc();
    for (int c = 0; c < kOutputCount; ++c) {
        ShowChannelMute(c);
        ShowChannelPhase(c);
        ShowChannelDelay(c);
        (void)UpdateOutputResponse(live_, c);
    }
    RebuildSpeakerPicture();
    // The current output's selection, crossover, band rows and curve.
    SetCurChannelChange(live_.currOutChannel);
}

} // namespace kx
