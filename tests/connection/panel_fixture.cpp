/*
 * Builds a test panel that drives the real router and controller against a simulated amplifier.
 * The Panel constructor wires a responder, a simulated amplifier, an EqualizerManager and a
 * PanelWnd together, in that order. PanelWnd turns widget notifications into router calls through
 * an Actions object. It also records every posted message and tip so tests can wait on them. Pump,
 * Connect and TakeSent turn the asynchronous link into checks that finish within a time limit.
 * ReportHex and Sent print reports in one shared form, with trailing zero bytes trimmed, so the
 * two can be compared as strings.
 */
#include "tests/connection/panel_fixture.h"

#include "controls/control_factory.h"
#include "link/frame.h"
#include "link/window_messages.h"
#include "platform/qt/settings.h"
#include "ui/control_ops.h"
#include "ui/embedded_skin.h"
#include "ui/language_manager.h"
#include "ui/resource_manager.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

namespace kx::test {
namespace {

// Everything the router can ask for: controller operations go to the
// controller, window actions (menus, dialogs) and the role menu are not part
// of these tests.
class Actions final : public MainActions {
public:
    // Holds a reference, so the EqualizerManager must outlive this object. The empty overrides
    // make those router requests do nothing.
    Actions(EqualizerManager &eq) : eq_(eq) {}
    void MinimiseWindow() override {}
    void OpenOutputMenu(int) override {}
    void OpenOptionMenu() override {}
    void OpenSceneMenu() override {}
    void OpenMixerDialog() override {}
    void OpenAutoEqDialog() override {}
    void OpenMemoryWindow() override {}
    void OpenAboutWindow() override {}
    void OpenFirmwareUpdateWindow() override {}
    void FocusControl(const std::string &) override {}
    void ShowChannelDelaySlider(int c) override { eq_.ShowChannelDelaySlider(c); }
    void SwitchLanguage(const std::string &, const std::string &) override {}
    std::string CurrentLanguage() const override { return "en"; }
    // Reads the band count of the output channel the live state has selected.
    int CurrentBandCount() const override { return eq_.Live().BandCount(eq_.Live().currOutChannel); }
    bool EqFreqRowHidden() const override { return false; }
    bool EqQRowHidden() const override { return false; }
    // Indices outside 0..kBridgePairs-1 answer false before bridge is indexed.
    bool OutputPairBridged(int pair) const override { return pair >= 0 && pair < kBridgePairs && eq_.Live().bridge[size_t(pair)]; }
    int CurrentOutputRole() const override { return eq_.Live().outputs[size_t(eq_.Live().currOutChannel)]; }
    void ConnectDevice(bool r) override { eq_.ConnectDevice(r); }
    void ResetMcuFactoryDefault() override { eq_.ResetMcuFactoryDefault(); }
    void ToggleAmp() override { eq_.ToggleAmp(); }
    void ToggleRemOut1() override { eq_.ToggleRemOut1(); }
    void ToggleRemOut2() override { eq_.ToggleRemOut2(); }
    void ToggleSpkOhm() override { eq_.ToggleSpkOhm(); }
    void SetMainVolumeSlider() override { eq_.SetMainVolumeSlider(); }
    void SetMainVolumeEdit() override { eq_.SetMainVolumeEdit(); }
    void SetMainVolumeUp(bool up) override { eq_.SetMainVolumeUp(up); }
    void ToggleMainMute(bool on) override { eq_.ToggleMainMute(on); }
    void SetAccSlider() override { eq_.SetAccSlider(); }
    void SetAccEdit() override { eq_.SetAccEdit(); }
    void SetAccUp(bool up) override { eq_.SetAccUp(up); }
    void SetCurChannelChange(int c) override { eq_.SetCurChannelChange(c); }
    void ShowOutputCurve(int, bool) override {}
    void ToggleChannelMute(int c, bool on) override { eq_.ToggleChannelMute(c, on); }
    void ToggleChannelPhase(int c, bool on) override { eq_.ToggleChannelPhase(c, on); }
    void ToggleChannelSynchronize(int c, bool on) override { eq_.ToggleChannelSynchronize(c, on); }
    void SetChVolumeSlider(int c) override { eq_.SetChVolumeSlider(c); }
    void SetChVolumeEdit(int c) override { eq_.SetChVolumeEdit(c); }
    void SetChVolumeUp(int c, bool up) override { eq_.SetChVolumeUp(c, up); }
    void SetChDelaySlider(int c) override { eq_.SetChDelaySlider(c); }
    void SetChDelayEdit(int c) override { eq_.SetChDelayEdit(c); }
    void SetChDelayUp(int c, bool up) override { eq_.SetChDelayUp(c, up); }
    void SelectOutputFromControl(int c) override { eq_.SelectOutputFromControl(c); }
    void SetDelayUnit() override { eq_.SetDelayUnit(); }
    void SetSpeakerFocus(int p) override { eq_.SetSpeakerFocus(p); }
    void SetSpeakerDelayEdit(int p) override { eq_.SetSpeakerDelayEdit(p); }
    void SetSpeakerDelayUp(int p, bool up) override { eq_.SetSpeakerDelayUp(p, up); }
    void FocusSpeakerDelay(int p) override { eq_.FocusSpeakerDelay(p); }
    void StepRoleDelay(bool up) override { eq_.StepRoleDelay(up); }
    void SetHpFreqEdit() override { eq_.SetHpFreqEdit(); }
    void SetLpFreqEdit() override { eq_.SetLpFreqEdit(); }
    void SetHpFreqUp(bool up) override { eq_.SetHpFreqUp(up); }
    void SetLpFreqUp(bool up) override { eq_.SetLpFreqUp(up); }
    void SetHpType() override { eq_.SetHpType(); }
    void SetLpType() override { eq_.SetLpType(); }
    void SetHpSlope() override { eq_.SetHpSlope(); }
    void SetLpSlope() override { eq_.SetLpSlope(); }
    void SetEqFreqUp(int b, bool up) override { eq_.SetEqFreqUp(b, up); }
    void SetEqQUp(int b, bool up) override { eq_.SetEqQUp(b, up); }
    void SetEqGainUp(int b, bool up) override { eq_.SetEqGainUp(b, up); }
    void SetEqSlider(int b) override { eq_.SetEqSlider(b); }
    void SetChEqEdit(int b) override { eq_.SetChEqEdit(b); }
    void HighlightBand(int b) override { eq_.HighlightBand(b); }
    void OnEqEnable(int b) override { eq_.OnEqEnable(b); }
    void EqualizerCallback(const CurveEdit &e) override { eq_.EqualizerCallback(e); }
    void RefreshCurve() override { eq_.RefreshCurve(); }
    void SetOutputEqReset() override { eq_.SetOutputEqReset(); }
    void SetOutputBypass() override { eq_.SetOutputBypass(); }
    void SwitchEqMode() override { eq_.SwitchEqMode(); }
    void SetOutputReset() override { eq_.SetOutputReset(); }
    void SetOutpuLock() override { eq_.SetOutpuLock(); }
    void SetOutputLink() override { eq_.SetOutputLink(); }
    void ToggleOutputBridge(int p) override { eq_.ToggleOutputBridge(p); }
    void SetOutputValue(int, const std::string &) override {}
    void SetInputIn(int i, int c) override { eq_.SetInputIn(i, c); }
    void SetInputSource() override { eq_.SetInputSource(); }
    void LoadSenceConfigFromDSP() override {}
    void SaveSenceConfigToDSP() override {}
    void DeleteDSPSenceConfig() override {}
    void LoadSenceConfigFromFile() override {}
    void SaveSenceConfigToFile() override {}
    void LoadWholeConfigFromFile() override {}
    void SaveWholeConfigToFile() override {}
    // Whether an undo or redo step existed is not needed by the router here, so the result is
    // dropped.
    void Undo() override { (void)eq_.Undo(); }
    void Redo() override { (void)eq_.Redo(); }
    void StoreTuning(int slot) override { eq_.StoreTuning(slot); }
    void RecallTuning(int slot) override { (void)eq_.RecallTuning(slot); }

private:
    EqualizerManager &eq_;
};

// Prints each byte as two lower-case digits, separated by single spaces; for example {0x1a, 0x05}
// gives "1a 05".
std::string Hex(const uint8_t *bytes, size_t n)
{
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        // The high nibble picks the first digit and the low nibble the second.
        s += kHex[bytes[i] >> 4];
        s += kHex[bytes[i] & 0x0F];
    }
    return s;
}

// Padding zeros say nothing; shorter strings read better in a failure.
std::string TrimPadding(std::string s)
{
    // Drops trailing " 00" groups: "aa 05 00 00" becomes "aa 05". A lone "00" is shorter than
    // three characters, so it stays.
    while (s.size() >= 3 && s.compare(s.size() - 3, 3, " 00") == 0)
        s.resize(s.size() - 3);
    return s;
}

} // namespace

// The static flag makes later calls return at once. If an ASSERT fails, the function returns
// before the flag is set, so the next call tries again.
void LoadPanelSkin()
{
    static bool loaded = false;
    if (loaded)
        return;
    const EmbeddedBlob skin = EmbeddedSkin();
    ASSERT_NE(skin.size, 0u);
    ASSERT_TRUE(ResourceManager::Instance().LoadSkin(QByteArray::fromRawData(skin.data, qsizetype(skin.size)),
                                                     kDefaultSkinPassword));
    LanguageManager &lm = LanguageManager::Instance();
    lm.Clear();
    // Language files are read from the skin archive, so the skin must be loaded before
    // AddLanguage.
    lm.SetFileReader([](const QString &name, QByteArray &out) { return ResourceManager::Instance().ReadFile(name, out); });
    ASSERT_TRUE(lm.AddLanguage("lan/lan_en.xml", "en"));
    lm.SetLanguage("en");
    loaded = true;
}

// The router takes the actions by reference, so actions_ is created first. router_ is declared
// after actions_, so it is also destroyed first.
PanelWnd::PanelWnd(EqualizerManager &eq) : eq_(eq)
{
    actions_ = std::make_unique<Actions>(eq_);
    router_ = std::make_unique<MainRouter>(*actions_);
}

PanelWnd::~PanelWnd() = default;

// Adds one for each recorded message with a matching id.
int PanelWnd::Count(uint32_t id) const
{
    int n = 0;
    for (const Seen &s : messages)
        n += s.id == id;
    return n;
}

// The mixer channel layout is loaded only if the container exists. The hooks are set before Init,
// so any tip the controller raises during or after Init goes into tips.
void PanelWnd::InitWindow()
{
    if (QWidget *container = GetPaintManager().FindControl("channel_settings"))
        (void)LoadInto(container, "xml/channel_settings_mixer.xml");
    EqualizerManager::ConnectionHooks hooks;
    hooks.showTips = [this](const QString &text) { tips.push_back(text); };
    eq_.SetConnectionHooks(hooks);
    eq_.Init(&GetPaintManager(), GetHWND());
}

QWidget *PanelWnd::CreateControl(const QString &className, QWidget *parent)
{
    return CreateCustomControl(className, parent);
}

// A null sender gives an empty name and userdata and counts as not selected. The curve is copied
// only when detail holds a CurveEdit. The router sees the notification before the base class does.
void PanelWnd::Notify(TNotifyUI &msg)
{
    Notification n;
    n.type = msg.sType.toStdString();
    n.name = msg.pSender ? msg.pSender->objectName().toStdString() : std::string();
    n.userdata = msg.pSender ? UserData(msg.pSender).toStdString() : std::string();
    n.selected = msg.pSender && IsSelected(msg.pSender);
    n.value = static_cast<int>(msg.wParam);
    if (const auto *curve = std::any_cast<CurveEdit>(&msg.detail))
        n.curve = *curve;
    router_->Notify(n);
    WindowImplBase::Notify(msg);
}

bool PanelWnd::HandleCustomMessage(PostedMessage &msg)
{
    // Every message is recorded, including those passed on to the base class.
    messages.push_back({msg.id, msg.wParam, msg.lParam});
    switch (msg.id) {
    case WM_READ_DSP_VALUE: eq_.ReadDspValueCallback(msg); return true;
    case WM_READ_MCU_VALUE: eq_.ReadMcuValueCallback(msg); return true;
    case WM_READ_SENCE_VALUE: eq_.ReadSenceValueCallback(msg); return true;
    // Only the completion of the current read finishes the connection. A message left over from an
    // earlier read, whose wParam no longer matches, is ignored.
    case WM_READ_DONE:
        if (eq_.IsCurrentRead(msg.wParam))
            eq_.FinishConnection();
        return true;
    case WM_DISCONNECT:
        // The same check applies to disconnects, so a stale read cannot close a newer connection.
        if (eq_.IsCurrentRead(msg.wParam))
            eq_.DisconnectDevice();
        return true;
    case WM_CONNECT_FAIL: tips.push_back("${device_connect_fail}"); return true;
    // As the main window answers them.
    case WM_HANDSHAKE_REFUSED: tips.push_back("${device_status_unnormal}"); return true;
    case WM_EDIT_NOT_SENT: eq_.EditNotSent(msg); return true;
    default: return WindowImplBase::HandleCustomMessage(msg);
    }
}

// Zero latencies make the simulated link answer at once.
Panel::Panel(sim::FullResponderConfig config, int replyTimeoutMs)
{
    LoadPanelSkin();
    responder = std::make_shared<sim::FullResponder>(config);
    amp = sim::SimulatedAmplifier::Create(responder);
    sim::SimFaults faults;
    faults.readLatencyMs = 0;
    faults.writeLatencyMs = 0;
    amp->SetFaults(faults);
    amp->Capture().Enable(true);
    LinkOptions options;
    options.deviceFactory = amp->Factory();
    // Caps each wait the link asks for; with replyTimeoutMs at 200, a 5000 ms wait becomes 200.
    options.timeoutPolicy = [replyTimeoutMs](int ms) { return std::min(ms, replyTimeoutMs); };
    eq = std::make_unique<EqualizerManager>(std::move(options));
    eq->SetReadSettleMs(0);
    // The window holds a reference to eq, so eq is created first.
    wnd = std::make_unique<PanelWnd>(*eq);
    EXPECT_TRUE(wnd->Create(nullptr, "panel"));
    wnd->show();
}

Panel::~Panel()
{
    // Clearing the listener first stops new notices from being queued while the rest is torn down.
    amp->SetPlugListener({});
    notices.reset();  // notices still queued are dropped with it
    // The window goes before eq, because it refers to it.
    wnd.reset();
    eq.reset();
}

// The deadline is checked only after pred() fails, so a predicate that already holds returns true
// even with a zero limit. Each round handles events for up to 5 ms, then sleeps 1 ms.
bool Panel::Pump(const std::function<bool()> &pred, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Handles events posted by the step that made pred() true before the caller checks anything.
    QCoreApplication::processEvents();
    return true;
}

bool Panel::Connect()
{
    // Counting before the click keeps messages from earlier connections from ending the wait.
    // Success or failure both end it, so true means the attempt finished, not that it connected.
    const int before = wnd->Count(WM_READ_DONE) + wnd->Count(WM_CONNECT_FAIL);
    Click("btnConnect");
    return Pump([&] {
        return !eq->ReadThreadRunning() && wnd->Count(WM_READ_DONE) + wnd->Count(WM_CONNECT_FAIL) > before;
    });
}

void Panel::FollowPlugNotices()
{
    notices = std::make_unique<QObject>();
    // The notice is posted to the notices object, so the controller call runs on that object's
    // thread, the one that called this function. Resetting notices drops calls still in the queue.
    amp->SetPlugListener([this, to = notices.get()](bool plugged) {
        QMetaObject::invokeMethod(
            to, [this, plugged] { plugged ? eq->DevicePlugin() : eq->DevicePlugOut(); }, Qt::QueuedConnection);
    });
}

std::vector<std::string> Panel::TakeSent(size_t n, std::chrono::milliseconds limit)
{
    // Fewer than n reports on time-out are still returned.
    Pump([&] { return Sent().size() >= n; }, limit);
    // This predicate never holds, so it always runs the full 30 ms and catches any extra report.
    Pump([] { return false; }, std::chrono::milliseconds(30));
    std::vector<std::string> sent = Sent();
    ClearSent();
    return sent;
}

std::vector<std::string> Panel::Sent() const
{
    std::vector<std::string> out;
    for (const std::string &line : amp->Capture().Lines()) {
        // Lines without "] OUT " are skipped. The hex starts six characters after the match.
        const size_t at = line.find("] OUT ");
        if (at == std::string::npos)
            continue;
        std::string hex = line.substr(at + 6);
        // Trailing newlines and spaces are removed before padding is trimmed, so the trim sees "
        // 00" at the very end.
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == ' '))
            hex.pop_back();
        out.push_back(TrimPadding(hex));
    }
    return out;
}

QWidget *Panel::W(const QString &name) const
{
    return wnd->GetPaintManager().FindControl(name);
}

QString Panel::TextOf(const QString &name) const
{
    return Text(W(name));
}

void Panel::Type(const QString &edit, const QString &text)
{
    auto *e = qobject_cast<QLineEdit *>(W(edit));
    // A missing widget records a failure and returns, so the test goes on without dereferencing
    // null. Click, Key and PickItem do the same.
    EXPECT_NE(e, nullptr) << edit.toStdString();
    if (!e)
        return;
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void Panel::Click(const QString &button)
{
    QWidget *b = W(button);
    EXPECT_NE(b, nullptr) << button.toStdString();
    if (!b)
        return;
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void Panel::Key(const QString &widget, int qtKey)
{
    QWidget *w = W(widget);
    EXPECT_NE(w, nullptr) << widget.toStdString();
    if (!w)
        return;
    QTest::keyClick(w, Qt::Key(qtKey));
    QCoreApplication::processEvents();
}

void Panel::PickItem(const QString &combo, int index)
{
    auto *c = qobject_cast<QComboBox *>(W(combo));
    EXPECT_NE(c, nullptr) << combo.toStdString();
    if (!c)
        return;
    c->setCurrentIndex(index);
    // setCurrentIndex does not raise activated, so the signal is emitted by hand.
    emit c->activated(index);  // what a pick from the open list raises
    QCoreApplication::processEvents();
}

// Ownership of the record moves into the message; after the callback the message's record must be
// null.
void Panel::ReadBack(uint32_t id, std::unique_ptr<MessageRecord> record, intptr_t value)
{
    PostedMessage m;
    m.id = WM_READ_DSP_VALUE;
    m.wParam = id;
    m.lParam = value;
    m.record = std::move(record);
    eq->ReadDspValueCallback(m);
    EXPECT_EQ(m.record, nullptr);  // freed by the handler
}

std::string ReportHex(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n)
{
    // The report starts zeroed, so unused bytes print as 00 and TrimPadding removes them, matching
    // what Sent returns.
    Report r{};
    EXPECT_TRUE(EncodeFrame(type, subcmd, optype, data, n, r));
    return TrimPadding(Hex(r.data(), r.size()));
}

std::string ReportHex(const CommandData &c)
{
    // The command's length, not the size of its data buffer, decides how many bytes are encoded.
    return ReportHex(c.type, c.subcmd, c.optype, c.data.data(), c.length);
}

} // namespace kx::test
