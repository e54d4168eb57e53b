/*
 * Runs one command-line request against the amplifier through the panel's EqualizerManager without
 * windows. Two HeadlessWindows take the messages the controller posts to the main window and the
 * scene dialog, and Session passes them to the manager or to the reporter. Run connects, performs
 * the command, disconnects and drains the event loop; each command starts work, then pumps events
 * with WaitFor until a manager flag clears. Results are read from the texts the manager shows,
 * collected in tips_, and from its transfer reports, then mapped to exit statuses; texts no step
 * claimed are printed as notices.
 */
#include "cli/session.h"

#include "app/routing/main_router.h"
#include "cli/dump_format.h"
#include "cli/headless_window.h"
#include "cli/reporter.h"
#include "control/equalizer_manager.h"
#include "link/window_messages.h"
#include "platform/core/device_change.h"
#include "platform/log/diag_log.h"
#include "platform/product/product.h"
#include "profiles/profile_format.h"
#include "ui/language_manager.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <thread>

namespace kx::cli {
namespace {

bool IsWhole(const std::string &file)
{
    return profiles::ProfileKindOfName(file) == profiles::ProfileKind::Whole;
}

// The scene dialog, answered by the command line: the command is the
// user's consent, and its NAME the name entry's text.
class CommandSceneView final : public SceneDialogView {
public:
    CommandSceneView(WindowHandle handle, std::optional<QString> name) : handle_(handle), name_(std::move(name)) {}
    WindowHandle Handle() const override { return handle_; }
    int Ask(const QString &) override { return 1; }
    // Texts told are kept so Store can report the last one as a usage error.
    void Tell(const QString &text) override { told.push_back(text); }
    bool EnterName(QString &name) override
    {
        if (name_)
            name = *name_;  // else the entry's initial text, the scene's own name, is confirmed
        return true;
    }
    void ShowNames() override {}

    QStringList told;

private:
    WindowHandle handle_;
    std::optional<QString> name_;
};

class Session {
public:
    Session(LinkOptions link, std::ostream &out, std::ostream &err, const SessionOptions &options);
    ~Session();
    ExitStatus Run(const Request &request);

private:
    ExitStatus Connect();
    ExitStatus Dump(const Request &request);
    ExitStatus Save(const std::string &file);
    ExitStatus Load(const std::string &file);
    ExitStatus Recall(int scene);
    ExitStatus Store(int scene, const std::optional<QString> &name);

    ExitStatus Fail(ExitStatus status, const QString &text);
    ExitStatus TransferFailure(const QString &what);
    // Runs the event loop until `done` holds, then once more for what was
    // posted before it came true.
    void WaitFor(const std::function<bool()> &done);
    // Removes the first message shown that is `token` or starts with its
    // text; true (and the text in `text`) when there was one.
    bool TakeTip(const char *token, QString *text = nullptr);
    // Messages shown that no step has claimed are passed on as notices.
    void FlushTips();
    void OnMain(PostedMessage &msg);
    void OnScene(PostedMessage &msg);

    std::ostream &out_;
    // Given the main handle on construction and kNoWindow on destruction.
    std::function<void(WindowHandle)> watchPlugs_;
    Reporter report_;
    EqualizerManager eq_;
    // Every text the manager shows, in order, until a step takes it or it is flushed.
    QStringList tips_;
    bool refused_ = false;     // the amplifier refused the handshake (update mode)
    bool storeAcked_ = false;  // the amplifier confirmed a store
    // After the controller: messages still queued when it goes find no receiver.
    HeadlessWindow main_{[this](PostedMessage &m) { OnMain(m); }};
    HeadlessWindow scene_{[this](PostedMessage &m) { OnScene(m); }};
};

Session::Session(LinkOptions link, std::ostream &out, std::ostream &err, const SessionOptions &options)
    : out_(out), watchPlugs_(options.watchPlugs), report_(err, options.progressOverwrite), eq_(std::move(link))
{
    // The settle times and code page are set before Init.
    eq_.SetReadSettleMs(options.readSettleMs);
    eq_.SetWholeSettleMs(options.wholeSettleMs);
    if (!options.sceneCodePage.empty())
        eq_.SetSceneCodePage(options.sceneCodePage);
    EqualizerManager::ConnectionHooks hooks;
    hooks.showTips = [this](const QString &text) { tips_.push_back(text); };
    eq_.SetConnectionHooks(std::move(hooks));
    // Init gets main_'s handle, so the manager's posted messages reach OnMain.
    eq_.Init(nullptr, main_.Handle());
    if (watchPlugs_)
        watchPlugs_(main_.Handle());
}

Session::~Session()
{
    if (watchPlugs_)
        watchPlugs_(kNoWindow);
}

ExitStatus Session::Run(const Request &request)
{
    std::optional<QString> name;
    // The name is checked before connecting, so a too-long name fails without touching the
    // amplifier.
    if (request.name) {
        name = QString::fromStdString(*request.name);
        // The name entry holds no more; the slot would cut the name short.
        if (name->size() > qsizetype(profiles::kMaxSceneNameChars))
            return Fail(ExitStatus::Usage, QStringLiteral("store: the name \"%1\" is longer than %2 characters")
                                               .arg(*name)
                                               .arg(profiles::kMaxSceneNameChars));
    }
    ExitStatus status = Connect();
    if (status == ExitStatus::Ok) {
        switch (request.command) {
        case Command::Dump: status = Dump(request); break;
        case Command::Save: status = Save(request.file); break;
        case Command::Load: status = Load(request.file); break;
        case Command::Recall: status = Recall(request.scene); break;
        case Command::Store: status = Store(request.scene, name); break;
        }
    }
    // The link is closed only when still open; an unplug or a failed connect may have closed it
    // already.
    if (eq_.Link().IsOpen())
        eq_.DisconnectDevice();
    // One drain handles what the disconnect and the command left queued.
    WaitFor([] { return true; });
    // On failure Fail has already flushed the tips.
    if (status == ExitStatus::Ok)
        FlushTips();
    return status;
}

// Each TakeTip removes the text it matched, so Fail's flush does not print it again as a notice.
ExitStatus Session::Connect()
{
    report_.Step("reading the amplifier");
    eq_.ConnectDevice(true);
    if (!eq_.Link().IsOpen()) {
        if (TakeTip("${device_no_permission}"))
            return Fail(ExitStatus::NoPermission, QStringLiteral("${device_no_permission}"));
        (void)TakeTip("${device_connect_fail}");
        return Fail(ExitStatus::NoAmplifier, QStringLiteral("${device_connect_fail}"));
    }
    // The connection is judged only after the read thread ends; OnMain sets `refused_` meanwhile.
    WaitFor([this] { return !eq_.ReadThreadRunning(); });
    if (refused_)
        return Fail(ExitStatus::UpdateMode, QStringLiteral("${device_status_unnormal}"));
    if (!eq_.Connected()) {
        QString text;
        // The wrong-model text is reported as shown, not as the bare token.
        if (TakeTip("${device_not_match}", &text))
            return Fail(ExitStatus::WrongModel, text);
        if (TakeTip("${dsp_is_off}"))
            return Fail(ExitStatus::NoAmplifier, QStringLiteral("${dsp_is_off}"));
        (void)TakeTip("${device_connect_fail}");
        return Fail(ExitStatus::NoAmplifier, QStringLiteral("${device_connect_fail}"));
    }
    // A connection whose read left requests unanswered is still a failure.
    if (const int unanswered = eq_.LastReadUnanswered(); unanswered > 0)
        return Fail(ExitStatus::TransferFailed,
                    QStringLiteral("%1 requests of the amplifier's read got no reply").arg(unanswered));
    return ExitStatus::Ok;
}

ExitStatus Session::Dump(const Request &request)
{
    std::optional<std::string> text;
    if (request.scenes) {
        report_.Step("reading the stored scenes");
        bool finished = false;
        bool complete = false;
        // The callback sets `finished` and `complete`; a false return means the read never
        // started.
        if (!eq_.ReadWholeConfigFromDevice([&](bool c) {
                finished = true;
                complete = c;
            }))
            return TransferFailure(QStringLiteral("the stored scenes could not be read"));
        WaitFor([&] { return finished; });
        if (!complete || eq_.LastTransfer().unanswered > 0)
            return TransferFailure(QStringLiteral("the stored scenes were not read completely"));
        // The scenes are copied into a local array that `scenes.sets` spans; it and the reference
        // to the manager's names stay valid through the dump call.
        std::array<ParameterSet, kSceneCount> sets;
        StoredScenes scenes{sets, eq_.SceneNames(), {}};
        for (int n = 1; n <= kSceneCount; ++n) {
            sets[size_t(n - 1)] = *eq_.SceneSet(n);
            scenes.names[size_t(n - 1)] = eq_.SceneNameText(n).toStdString();
        }
        text = request.json ? DumpJson(eq_.Live(), &scenes) : DumpText(eq_.Live(), &scenes);
    } else {
        text = request.json ? DumpJson(eq_.Live(), nullptr) : DumpText(eq_.Live(), nullptr);
    }
    if (!text)
        return Fail(ExitStatus::OutputFailed, QStringLiteral("the settings could not be printed: out of memory"));
    out_ << *text << std::flush;
    // The stream's state is checked after the flush, so a failed write to a closed pipe is caught.
    if (!out_)
        return Fail(ExitStatus::OutputFailed, QStringLiteral("standard output could not be written"));
    return ExitStatus::Ok;
}

ExitStatus Session::Save(const std::string &file)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(file));
    // The file dialog is answered with `path` itself; the other callback returns 0.
    eq_.SetProfileDialogs(profiles::ProfileFileDialogs([] { return 0; },
                                                       [path](const profiles::FileDialogRequest &) { return path; }));
    // Whether the file is whole or a scene profile follows from its name alone.
    const bool whole = IsWhole(file);
    if (whole) {
        report_.Step("reading the stored scenes");
        eq_.SaveWholeConfigToFile();
        WaitFor([this] { return !eq_.SceneWorkRunning(); });
    } else {
        eq_.SaveSenceConfigToFile();
    }
    // A create error after an incomplete read of the scenes is reported as a transfer failure,
    // since nothing was written.
    if (TakeTip(profiles::kCreateError)) {
        if (whole && !eq_.LastTransfer().complete)
            return TransferFailure(QStringLiteral("the stored scenes could not be read; nothing was written"));
        return Fail(ExitStatus::BadFile, Tr(QString::fromLatin1(profiles::kCreateError)) + " (" + path + ")");
    }
    // Without the save-ok text the file counts as not written.
    if (!TakeTip(profiles::kSaveOk))
        return TransferFailure(QStringLiteral("the file was not written"));
    // The file is written but holds an incomplete read, so the status is still a failure.
    if (whole && eq_.LastTransfer().unanswered > 0)
        return TransferFailure(QStringLiteral("%1 requests got no reply; %2 holds what was read")
                                   .arg(eq_.LastTransfer().unanswered)
                                   .arg(path));
    report_.Line(QString::fromLatin1(profiles::kSaveOk));
    return ExitStatus::Ok;
}

ExitStatus Session::Load(const std::string &file)
{
    report_.Step("sending " + file);
    eq_.OpenProfileFile(file);
    const QString path = QFile::decodeName(QByteArray::fromStdString(file));
    // The errors about the file itself are checked before waiting for any transfer.
    for (const char *token : {profiles::kOpenError, profiles::kLoadError, profiles::kModelMismatch})
        if (TakeTip(token))
            return Fail(ExitStatus::BadFile, Tr(QString::fromLatin1(token)) + " (" + path + ")");
    WaitFor([this] { return !eq_.SceneWorkRunning(); });
    const EqualizerManager::TransferReport report = eq_.LastTransfer();
    if (!report.complete || report.unanswered > 0)
        return TransferFailure(QStringLiteral("%1 was not sent completely").arg(path));
    return ExitStatus::Ok;
}

ExitStatus Session::Recall(int scene)
{
    CommandSceneView view(scene_.Handle(), std::nullopt);
    const SceneDialogOps ops = eq_.SceneOps();
    // Opens the scene operations on scene_'s handle, so their messages reach OnScene.
    ops.opened(scene_.Handle());
    report_.Step("recalling scene " + std::to_string(scene));
    if (!ops.act(SceneMode::Load, scene, view))
        return TransferFailure(QStringLiteral("scene %1 could not be recalled").arg(scene));
    WaitFor([this] { return !eq_.SceneWorkRunning(); });
    const EqualizerManager::TransferReport report = eq_.LastTransfer();
    if (!report.complete || report.unanswered > 0)
        return TransferFailure(QStringLiteral("scene %1 was not recalled completely").arg(scene));
    return ExitStatus::Ok;
}

ExitStatus Session::Store(int scene, const std::optional<QString> &name)
{
    CommandSceneView view(scene_.Handle(), name);
    const SceneDialogOps ops = eq_.SceneOps();
    ops.opened(scene_.Handle());
    report_.Step("storing scene " + std::to_string(scene));
    // Reset first; OnScene sets it when the amplifier answers.
    storeAcked_ = false;
    if (!ops.act(SceneMode::SaveAs, scene, view)) {
        // A text told by the operation, such as a scene name already in use, makes this a usage
        // error.
        if (!view.told.isEmpty())
            return Fail(ExitStatus::Usage, view.told.back());
        return TransferFailure(QStringLiteral("scene %1 could not be stored").arg(scene));
    }
    WaitFor([this] { return !eq_.SceneWorkRunning(); });
    if (!storeAcked_)
        return TransferFailure(QStringLiteral("the amplifier did not confirm storing scene %1").arg(scene));
    report_.Line(QStringLiteral("${save_scene_ok}"));
    return ExitStatus::Ok;
}

ExitStatus Session::Fail(ExitStatus status, const QString &text)
{
    // Unclaimed texts go out first, so the failure's own line is the last one printed.
    FlushTips();
    report_.Line(text);
    return status;
}

ExitStatus Session::TransferFailure(const QString &what)
{
    const bool gone = !eq_.Link().IsOpen();
    // E.g. "scene 3 could not be recalled: the amplifier went away".
    return Fail(ExitStatus::TransferFailed, gone ? what + QStringLiteral(": the amplifier went away") : what);
}

void Session::WaitFor(const std::function<bool()> &done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The 1 ms sleep keeps the loop from spinning a core while the worker runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Messages posted before `done` came true, and what handling them posts.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A tip matches when it is the token itself or starts with its translation, so a translated text
// with details appended still matches; only the first match is removed.
bool Session::TakeTip(const char *token, QString *text)
{
    const QString t = QString::fromLatin1(token);
    const QString translated = Tr(t);
    for (qsizetype i = 0; i < tips_.size(); ++i) {
        if (tips_[i] == t || tips_[i].startsWith(translated)) {
            if (text)
                *text = tips_[i];
            tips_.removeAt(i);
            return true;
        }
    }
    return false;
}

void Session::FlushTips()
{
    for (const QString &tip : tips_)
        report_.Line(tip);
    tips_.clear();
}

void Session::OnMain(PostedMessage &msg)
{
    switch (msg.id) {
    case WM_READ_DSP_VALUE: eq_.ReadDspValueCallback(msg); break;
    case WM_READ_MCU_VALUE: eq_.ReadMcuValueCallback(msg); break;
    case WM_READ_SENCE_VALUE: eq_.ReadSenceValueCallback(msg); break;
    case WM_READ_DONE:
        // `wParam` names the read; messages from an earlier read are ignored.
        if (eq_.IsCurrentRead(msg.wParam))
            eq_.FinishConnection();
        break;
    case WM_DISCONNECT:
        if (eq_.IsCurrentRead(msg.wParam))
            eq_.DisconnectDevice();
        break;
    // Kept as a text, so Connect can match it like the manager's own.
    case WM_CONNECT_FAIL: tips_.push_back(QStringLiteral("${device_connect_fail}")); break;
    case WM_DEVICECHANGE: {
        // An unplug ends the connection as in the panel, so a transfer stops
        // at once; an amplifier plugged in meanwhile is not taken up.
        const auto *device = dynamic_cast<const DeviceInterfaceRecord *>(msg.record.get());
        // Only an unplug with the link still open disconnects.
        if (device && RouteDeviceChange(uint32_t(msg.wParam), device->deviceType, device->path) == PlugAction::Removed &&
            eq_.Link().IsOpen())
            eq_.DisconnectDevice();
        break;
    }
    case WM_HANDSHAKE_REFUSED: refused_ = true; break;
    // Reports versions older than kInnerFwMain.kInnerFwSlave and goes on; the command is not
    // stopped.
    case WM_FORCE_UPDATE: {
        const ParameterSet &live = eq_.Live();
        report_.Line(QStringLiteral("the amplifier runs firmware v%1.%2, older than v%3.%4; the panel offers the update")
                         .arg(live.mainVersion)
                         .arg(live.slaveVersion)
                         .arg(kInnerFwMain)
                         .arg(kInnerFwSlave));
        break;
    }
    case WM_DSP_FW_NEWER: {
        const ParameterSet &live = eq_.Live();
        report_.Line(FormatInts(Tr(QStringLiteral("${dsp_fw_new_tips}")),
                                {live.mainVersion, live.slaveVersion, kInnerFwMain, kInnerFwSlave}));
        break;
    }
    // Progress is shown under the label of the step in hand.
    case WM_LOADING_PROGRESS: report_.Progress(int(msg.wParam), int(msg.lParam)); break;
    case WM_LOADING_COUNTDOWN: report_.Countdown(int(msg.wParam), int(msg.lParam)); break;
    default: break;  // busy window, volume poll: nothing to show; a record goes with the message
    }
}

void Session::OnScene(PostedMessage &msg)
{
    switch (msg.id) {
    // Any scene value posted to the scene window is taken as the amplifier's confirmation of a
    // store.
    case WM_READ_SENCE_VALUE: storeAcked_ = true; break;
    case WM_LOADING_PROGRESS: report_.Progress(int(msg.wParam), int(msg.lParam)); break;
    default: break;  // the current scene, the busy window
    }
}

} // namespace

ExitStatus RunRequest(const Request &request, LinkOptions link, std::ostream &out, std::ostream &err,
                      const SessionOptions &options)
{
    // The session lives for this one request; its destructor hands kNoWindow to the plug watcher.
    Session session(std::move(link), out, err, options);
    return session.Run(request);
}

} // namespace kx::cli
