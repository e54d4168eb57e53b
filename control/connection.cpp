// Connection lifecycle: open, handshake, initial read, firmware check,
// disconnect, plug notices.
//
// The read thread talks to the amplifier directly (queue disabled) and
// reaches the GUI only through posted messages; everything that touches the
// model or a widget (response curves, the curve, the button) runs on the GUI
// thread when WM_READ_DONE or WM_DISCONNECT arrives.
#include "control/equalizer_manager.h"

#include "control/text_color.h"
#include "curve/response.h"
#include "link/command_data.h"
#include "link/reply_records.h"
#include "link/send_command.h"
#include "link/window_messages.h"
#include "model/input_sources.h"
#include "platform/log/diag_log.h"
#include "platform/product/product.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>

namespace kx {
namespace {

constexpr const char *kNoForceUpdateMarker = "noForceUpdate.ini";
constexpr int kEqBlock = 8;  // bands per EQ read request

int EqRequests(int bands)
{
    bands = std::clamp(bands, 0, kMaxBands);
    return (bands + kEqBlock - 1) / kEqBlock;
}

int InputRowsInAll()
{
    int rows = 0;
    for (int s = 0; s < kSourceCount; ++s)
        rows += InputChannelsOfSource(s);
    return rows;
}

} // namespace

EqualizerManager::ReadThread::~ReadThread()
{
    // The controller is going: end any exchange in progress so the thread
    // sees a closed link and finishes quickly.
    if (thread.joinable() && link)
        link->CloseHIDDevice(false);
    Join();
}

void EqualizerManager::ReadThread::Join()
{
    if (thread.joinable())
        thread.join();
}

int EqualizerManager::InitialReadRequests(const std::array<int, kOutputCount> &bandCounts)
{
    int n = 10;         // source .. valid scenes
    n += 5;             // delays, roles, solo, link, lock
    n += 2 + 1;         // filters in two halves, EQ bypass
    for (int bands : bandCounts)
        n += EqRequests(bands);
    n += 3;             // trims, mutes, phases
    n += kSourceCount;  // routing masks
    n += 2 * InputRowsInAll();
    n += kSceneCount + 1;  // scene names, output bridging
    return n;
}

bool EqualizerManager::NoForceUpdateMarker()
{
    std::error_code ec;
    return std::filesystem::exists(kNoForceUpdateMarker, ec);
}

void EqualizerManager::ShowTips(const QString &text)
{
    if (hooks_.showTips)
        hooks_.showTips(text);
    else
        KX_LOG("tips (no box to show it): %s\n", qUtf8Printable(text));
}

void EqualizerManager::SetConnectButton(ButtonState state)
{
    connected_ = state == ButtonState::Connected;
    // The amplifier's own switches say nothing while no amplifier is there.
    for (const char *name : {"btn_amp_onoff", "btn_rem_out1_onoff", "btn_rem_out2_onoff", "btn_2ohm_spk"})
        if (QWidget *w = Ctl(name))
            w->setEnabled(connected_);
    QWidget *button = pm_ ? pm_->FindControl("btnConnect") : nullptr;
    if (!button)
        return;
    switch (state) {
    case ButtonState::Disconnected:
        SetText(button, "${btn_disconnected}");
        SetSelected(button, false);
        SetTextColor(button, 0xFFFF0000u);
        break;
    case ButtonState::Connecting:
        SetText(button, "${btn_connecting}");
        SetSelected(button, false);
        SetTextColor(button, 0xFFFF0000u);
        break;
    case ButtonState::Connected:
        SetText(button, "${btn_connected}");
        SetSelected(button, true);
        SetTextColor(button, 0xFFFFFFFFu);
        break;
    }
}

void EqualizerManager::ConnectDevice(bool reportFailure)
{
    KX_LOG("EqualizerManager::ConnectDevice\n");
    if (link_->IsOpen()) {
        DisconnectDevice();
        return;
    }
    // A read thread of an earlier connection ends quickly on the closed link;
    // it must be gone before a new connection can be read.
    readThread_.Join();

    if (!link_->Open()) {
        KX_LOG("Can not conect usb devices, please connect devices again!\n");
        if (link_->LastOpenError() == HidOpenError::NoPermission) {
            // Present but not ours to open: say how to fix it, once per run
            // unless the user asks by pressing the button.
            if (reportFailure || !permissionShown_) {
                permissionShown_ = true;
                ShowTips("${device_no_permission}");
            }
        } else if (reportFailure) {
            ShowTips("${device_connect_fail}");
        }
        SetConnectButton(ButtonState::Disconnected);
        return;
    }

    if (hooks_.closeUpdateWindow)
        hooks_.closeUpdateWindow();
    if (hooks_.closeMixer)
        hooks_.closeMixer();
    KX_LOG("Connect OK！\n");
    SetConnectButton(ButtonState::Connecting);

    if (!NoForceUpdateMarker() && forceUpdateRunning_.load() && hooks_.forceUpdateWindowExists &&
        hooks_.forceUpdateWindowExists()) {
        SetConnectButton(ButtonState::Connected);  // the forced update goes on with this device
        if (hooks_.continueForcedUpdate)
            hooks_.continueForcedUpdate();
        return;
    }

    link_->DisableQueue();
    PostMessage(mainWnd_, WM_SHOW_LOADING, 0, 0);
    StartInitialRead();
}

void EqualizerManager::StartInitialRead()
{
    readThread_.Join();
    // A new device answers its own handshake; nothing of the last one counts.
    link_->State().model.store(-1);
    link_->State().mcu_is_normal_mode.store(false);
    for (int c = 0; c < kOutputCount; ++c)
        readBandCounts_[static_cast<size_t>(c)] = live_.BandCount(c);
    readThread_.link = link_.get();
    readThread_.running.store(true);
    const uintptr_t readNumber = ++readNumber_;
    readThread_.thread = std::thread([this, readNumber] { ReadThreadMain(readNumber); });
}

void EqualizerManager::ReadThreadMain(uintptr_t readNumber)
{
    KX_LOG("Read mcu value thread start!\n");
    const int r = PC_UI_Status_Init();
    if (r == -1) {
        PostMessage(mainWnd_, WM_HIDE_LOADING, 0, 0);
        PostMessage(mainWnd_, WM_CONNECT_FAIL, 0, 0);
        PostMessage(mainWnd_, WM_DISCONNECT, readNumber, 0);  // clears the model on the GUI thread
        readThread_.running.store(false);
        return;
    }

    // Lets the amplifier settle after the burst of requests; cut short when
    // the link closes. The last slice ends at the deadline, not past it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(readSettleMs_);
    for (auto now = std::chrono::steady_clock::now(); now < until && link_->IsOpen();
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_until(std::min(until, now + std::chrono::milliseconds(5)));

    // The response curves and the curve are redone on the GUI thread
    // (FinishConnection), after every reply posted before this message.
    PostMessage(mainWnd_, WM_READ_DONE, readNumber, 0);
    PostMessage(mainWnd_, WM_HIDE_LOADING, 0, 0);
    KX_LOG("Read mcu value thread end!\n");

    const DeviceState &st = link_->State();
    // A connection closed meanwhile (button, unplug) gets no firmware offer.
    if (st.mcu_is_normal_mode.load() && link_->IsOpen()) {
        if (st.model.load() == kModelId) {
            const int mainVersion = st.main_version.load();
            const int slaveVersion = st.slave_version.load();
            const bool lower = mainVersion < kInnerFwMain || (mainVersion == kInnerFwMain && slaveVersion < kInnerFwSlave);
            const bool higher = mainVersion > kInnerFwMain || (mainVersion == kInnerFwMain && slaveVersion > kInnerFwSlave);
            if (lower && !NoForceUpdateMarker())
                PostMessage(mainWnd_, WM_FORCE_UPDATE, 0, 0);
            else if (higher)
                PostMessage(mainWnd_, WM_DSP_FW_NEWER, 0, 0);
        } else {
            PostMessage(mainWnd_, WM_HIDE_LOADING, 0, 0);
            PostMessage(mainWnd_, WM_DISCONNECT, readNumber, 0);
        }
    }
    readThread_.running.store(false);
}

int EqualizerManager::PC_UI_Status_Init(int progressFrom, int progressTotal)
{
    KX_LOG("PC_UI_Status_Init\n");
    DeviceLink &link = *link_;
    const int total = progressTotal > 0 ? progressTotal : 1 + InitialReadRequests(readBandCounts_);
    const WindowHandle progressTo = readProgressTo_.load() != kNoWindow ? readProgressTo_.load() : mainWnd_;
    int done = progressTotal > 0 ? progressFrom : 0;
    readUnanswered_.store(0);
    // Values the amplifier never gave stay as the panel held them; the GUI
    // thread tells the user once the read is over (TellUnreadValues).
    unreadValues_.store(0);
    // Each request is one exchange; one still unanswered after its attempts
    // leaves the model's values and the read goes on. A closed link
    // (disconnect, unplug) ends the read.
    auto step = [&](const char *request, bool answered) {
        if (!answered) {
            KX_LOG("PC_UI_Status_Init: %s got no reply\n", request);
            readUnanswered_.fetch_add(1);
            ++unreadValues_;
        }
        ++done;
        PostMessage(progressTo, WM_LOADING_PROGRESS, static_cast<uintptr_t>(done), total);
        return link.IsOpen();
    };
    // A request whose reply did not come (lost, garbled, too late) is asked
    // again: a value left as the panel held it would not be the amplifier's.
    auto ask = [&](const char *request, const CommandData &command) {
        return step(request, Request(link, command));
    };

    // The greeting's reply is only an acknowledgement; the handshake that
    // follows is what tells whether the amplifier answers.
    if (!link.PC_Connect(1))
        KX_LOG("PC_Connect was not answered\n");
    // A lost handshake reply is asked for once more, not thrice: a silent
    // amplifier is reported without a long wait.
    if (!Request(link, cmd::Hand_Connect(), 2)) {
        KX_LOG("PC_UI_Status_Init: no answer to the handshake\n");
        return -1;
    }
    step("Hand_Connect", true);
    if (link.State().model.load() != kModelId || !link.State().mcu_is_normal_mode.load())
        return 0;

    const bool more =
        ask("Get_Source", cmd::Get_Source()) && ask("Get_Volume", cmd::Get_Volume()) &&
        ask("Get_Acc", cmd::Get_Acc()) && ask("Get_SubVolume", cmd::Get_SubVolume()) &&
        ask("Get_Mute", cmd::Get_Mute()) && ask("Get_Amp_Mute", cmd::Get_Amp_Mute()) &&
        ask("Get_Rem_Out", cmd::Get_Rem_Out()) && ask("Get_Spk_Ohm", cmd::Get_Spk_Ohm()) &&
        ask("Get_Spk_Config", cmd::Get_Spk_Config()) && ask("Get_Valid_Scenes", cmd::Get_Valid_Scenes()) &&
        ask("Get_Delay", cmd::Get_Delay(0, 0, 0, 7)) && ask("Get_CH_Type", cmd::Get_CH_Type(0, 0, 0, 7)) &&
        ask("Get_Ch_Solo", cmd::Get_Ch_Solo(0, 0, 0, 7)) && ask("Get_CH_Link", cmd::Get_CH_Link(0)) &&
        ask("Get_CH_Lock", cmd::Get_CH_Lock(0)) && ask("Get_Filter", cmd::Get_Filter(0, 0, 0, 3)) &&
        ask("Get_Filter", cmd::Get_Filter(0, 0, 4, 7)) && ask("Get_PEQ_Bypass", cmd::Get_PEQ_Bypass(0, 0, 0, 7));
    if (!more)
        return 0;
    for (int c = 0; c < kOutputCount; ++c) {
        const int bands = std::clamp(readBandCounts_[static_cast<size_t>(c)], 0, kMaxBands);
        for (int first = 0; first < bands; first += kEqBlock) {
            const int last = std::min(first + kEqBlock, bands) - 1;
            if (!ask("Get_EQ", cmd::Get_EQ(0, 0, static_cast<uint8_t>(c), static_cast<uint8_t>(first),
                                           static_cast<uint8_t>(last))))
                return 0;
        }
    }
    if (!(ask("Get_Trim", cmd::Get_Trim(0, 0, 0, 7)) && ask("Get_Mute_Ch", cmd::Get_Mute_Ch(0, 0, 0, 7)) &&
          ask("Get_Phase", cmd::Get_Phase(0, 0, 0, 7))))
        return 0;
    for (int s = 0; s < kSourceCount; ++s)
        if (!ask("Get_Mix_Ch", cmd::Get_Mix_Ch(0, static_cast<uint8_t>(s), 0, 7)))
            return 0;
    for (int s = 0; s < kSourceCount; ++s)
        for (int row = 0; row < InputChannelsOfSource(s); ++row)
            if (!ask("Get_Input_Mix_CH_Trim",
                     cmd::Get_Input_Mix_CH_Trim(0, static_cast<uint8_t>(s), static_cast<uint8_t>(row), 0, 7)))
                return 0;
    for (int s = 0; s < kSourceCount; ++s)
        for (int row = 0; row < InputChannelsOfSource(s); ++row)
            if (!ask("Get_Cross_Source_Mix",
                     cmd::Get_Cross_Source_Mix(0, static_cast<uint8_t>(s), static_cast<uint8_t>(row))))
                return 0;
    for (int scene = 1; scene <= kSceneCount; ++scene)
        if (!ask("Get_Scene_Name", cmd::Get_Scene_Name(static_cast<uint8_t>(scene))))
            return 0;
    if (!ask("Get_Output_Bridge", cmd::Get_Output_Bridge(0, 0, 4)))
        return 0;
    KX_LOG("PC_UI_Status_Init done\n");
    return 0;
}

void EqualizerManager::FinishConnection()
{
    KX_LOG("EqualizerManager::FinishConnection\n");
    if (!link_->State().mcu_is_normal_mode.load())
        return;
    // A model the panel does not serve, or none known (-1), is closed here
    // too, so its queue is never enabled in between.
    if (!link_->IsOpen() || live_.model != kModelId) {
        DisconnectDevice();
        return;
    }
    SetConnectButton(ButtonState::Connected);
    link_->EnableQueue();
    TellUnreadValues();
    for (int c = 0; c < kOutputCount; ++c)
        (void)UpdateOutputResponse(live_, c);
    UpdateEqualizer(-1);
    ResetHistory();  // steps of another amplifier (or of none) mean nothing to this one
}

void EqualizerManager::TellUnreadValues()
{
    // Unless the connection is gone anyway: the unplug notice says more.
    if (unreadValues_.exchange(0) > 0 && link_->IsOpen())
        ShowTips(QStringLiteral("${read_incomplete}"));
}

void EqualizerManager::DisconnectDevice()
{
    KX_LOG("EqualizerManager::DisconnectDevice\n");
    if (hooks_.closeMixer)
        hooks_.closeMixer();
    link_->DisableQueue();
    link_->CloseHIDDevice(true);
    SetConnectButton(ButtonState::Disconnected);
    live_.model = kUnknownIdentity;
    ResetHistory();
}

void EqualizerManager::DevicePlugin()
{
    KX_LOG("DevicePlugin\n");
    // The button toggles, a notice does not: an amplifier connected already
    // (the user pressed the button before its arrival notice came) stays so.
    if (link_->IsOpen()) {
        KX_LOG("DevicePlugin: connected already\n");
        return;
    }
    ConnectDevice(false);
}

void EqualizerManager::DevicePlugOut()
{
    KX_LOG("DevicePlugOut\n");
    DisconnectDevice();
    if (forceUpdateRunning_.load() || updateWindowOpen_.load())
        return;
    // Shown from the event loop, so the plug notice returns at once; the
    // box itself is a window and lives on the GUI thread.
    auto show = hooks_.showTips;
    QTimer::singleShot(0, qApp, [show] {
        KX_LOG("DisconnectMsgThread start!\n");
        if (show)
            show(QStringLiteral("${device_plugout}"));
        KX_LOG("DisconnectMsgThread end!\n");
    });
}

void EqualizerManager::ReadMcuValueCallback(PostedMessage &msg)
{
    switch (msg.wParam) {
    case mcu::HANDSHAKE: {
        const auto *rec = dynamic_cast<const HandshakeReply *>(msg.record.get());
        if (!rec) {
            KX_LOG("UI MCU_HANDSHAKE without its record\n");
            break;
        }
        live_.model = rec->model;
        live_.mainVersion = rec->mainVersion;
        live_.slaveVersion = rec->slaveVersion;
        const bool normal = link_->State().mcu_is_normal_mode.load();
        KX_LOG("UI MCU_HANDSHAKE model=%d, mainVersion=%d, slaveVersion=%d, mcu_is_normal_mode=%d\n", rec->model,
               rec->mainVersion, rec->slaveVersion, normal ? 1 : 0);
        if (rec->model != kModelId && normal)
            ShowTips(QStringLiteral("%1 %2").arg(Tr(QStringLiteral("${device_not_match}"))).arg(rec->model));
        break;
    }
    case mcu::ACC: {
        QWidget *slider = Ctl("slider_acc");
        if (!slider)
            break;
        const int value = static_cast<int>(msg.lParam);
        live_.acc = value;
        SetValue(slider, value);
        auto *s = qobject_cast<QAbstractSlider *>(slider);
        const bool atMin = s && Value(slider) == s->minimum();
        SetText(Ctl("edit_acc"), atMin ? QStringLiteral("${off}") : QString::number(value));
        break;
    }
    default:
        KX_LOG("ReadMcuValueCallback 0x%02x ignored\n", static_cast<unsigned>(msg.wParam));
        break;
    }
    msg.record.reset();
}

} // namespace kx
