/*
 * Builds the fixture every equalizer test runs on. It loads the embedded skin into the shared
 * resource manager, starts a simulated amplifier with no latency, links an EqualizerManager to it,
 * and opens a window for the main layout that passes curve edits to that manager. A test edits
 * through the manager or the controls, then calls Drain. Drain waits until the link queue is empty
 * and the amplifier's count of written reports stops moving. It then turns each OUT line of the
 * wire capture into a Sent record, ready to compare with Expect. The capture is cleared after
 * every Drain.
 */
#include "tests/control_eq/eq_fixture.h"

#include "controls/control_factory.h"
#include "link/frame.h"
#include "platform/qt/settings.h"
#include "ui/control_ops.h"
#include "ui/embedded_skin.h"
#include "ui/resource_manager.h"

#include <QApplication>
#include <chrono>
#include <iomanip>
#include <sstream>
#include <thread>

namespace kx::test {

using namespace std::chrono_literals;

// A notification carrying a CurveEdit goes to the manager once one is attached; anything else, or
// anything before attachment, goes to the base window.
void EqWnd::Notify(TNotifyUI &msg)
{
    if (const auto *edit = std::any_cast<CurveEdit>(&msg.detail); manager && edit) {
        manager->EqualizerCallback(*edit);
        return;
    }
    WindowImplBase::Notify(msg);
}

QWidget *EqWnd::CreateControl(const QString &cls, QWidget *parent)
{
    return CreateCustomControl(cls, parent);
}

// Prints type/subcmd/optype and the data as two-digit hex, so a failed comparison of Sent values
// is readable, and restores decimal output at the end.
std::ostream &operator<<(std::ostream &os, const Sent &s)
{
    os << std::hex << std::setfill('0') << std::setw(2) << int(s.type) << "/" << std::setw(2) << int(s.subcmd) << "/"
       << std::setw(2) << int(s.optype) << ":";
    for (uint8_t b : s.data)
        os << " " << std::setw(2) << int(b);
    return os << std::dec;
}

// Keeps only the first length bytes of the command's data buffer, matching what Drain cuts from
// the wire.
Sent Expect(const CommandData &c)
{
    return {c.type, c.subcmd, c.optype, std::vector<uint8_t>(c.data.begin(), c.data.begin() + long(c.length))};
}

void EqFixture::SetUp()
{
    // The resource manager is a process-wide instance, so the skin is loaded once and reused by
    // later tests.
    if (!ResourceManager::Instance().IsLoaded()) {
        const EmbeddedBlob skin = EmbeddedSkin();
        ASSERT_NE(skin.size, 0u);
        ASSERT_TRUE(ResourceManager::Instance().LoadSkin(QByteArray::fromRawData(skin.data, qsizetype(skin.size)),
                                                         kDefaultSkinPassword));
    }
    amp = sim::SimulatedAmplifier::Create();
    sim::SimFaults faults;
    faults.readLatencyMs = 0;
    faults.writeLatencyMs = 0;
    amp->SetFaults(faults);
    LinkOptions options;
    options.deviceFactory = amp->Factory();
    // Caps every link wait at 500 ms so a missing reply cannot stall a test for long.
    options.timeoutPolicy = [](int ms) { return std::min(ms, 500); };
    manager = std::make_unique<EqualizerManager>(std::move(options));
    wnd = std::make_unique<EqWnd>();
    // The window must exist before Init, which needs its paint manager and handle.
    ASSERT_TRUE(wnd->Create(nullptr, "eq", 0, 0, 1230, 650));
    wnd->manager = manager.get();
    manager->Init(&wnd->GetPaintManager(), wnd->GetHWND());
    // Records each question asked and answers with the answer field, 1 unless a test changes it.
    manager->SetEqQuestion([this](const QString &text) {
        asked.push_back(text);
        return answer;
    });
    ASSERT_TRUE(manager->Link().Open());
    manager->Link().EnableQueue();
    wnd->show();
    ShowLive();
    // Capture starts after the first ShowLive; the Drain below clears whatever startup still sent,
    // so each test begins with an empty capture.
    amp->Capture().Enable(true);
    Drain();
}

void EqFixture::TearDown()
{
    // The window goes first because it holds a raw pointer to the manager; the amplifier goes last
    // since the manager's link uses it.
    wnd.reset();
    manager.reset();
    amp.reset();
}

void EqFixture::ShowLive()
{
    // Fills the crossover controls, the band rows and the curve (-1 passed to UpdateEqualizer)
    // from the live set.
    manager->SetFreqDivider();
    manager->RefreshBandEditors();
    manager->UpdateEqualizer(-1);
}

std::vector<Sent> EqFixture::Drain()
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Queued commands are written by the worker; its last exchange ends with the reply read.
    uint64_t seen = ~0ull;
    while (std::chrono::steady_clock::now() < end) {
        const uint64_t now = amp->ReportsWritten();
        // The loop ends when the queue is empty and the amplifier's written count held still
        // across one 20 ms sleep. After 5 s it parses whatever arrived anyway.
        if (manager->Link().QueuedCount() == 0 && now == seen)
            break;
        seen = now;
        std::this_thread::sleep_for(20ms);
    }
    // Lets pending UI events run so controls reflect what was sent.
    QApplication::processEvents();
    std::vector<Sent> out;
    for (const std::string &line : amp->Capture().Lines()) {
        const size_t at = line.find("OUT");
        if (at == std::string::npos)
            continue;
        std::istringstream in(line.substr(at + 3));
        std::vector<uint8_t> bytes;
        unsigned v = 0;
        while (in >> std::hex >> v)
            bytes.push_back(uint8_t(v));
        // report id, AA 55 LEN TYPE SUBCMD OPTYPE DATA... CHK
        if (bytes.size() < 8 || bytes[1] != kHeader1 || bytes[2] != kHeader2)
            continue;
        // LEN covers TYPE, SUBCMD and OPTYPE plus DATA, so the data runs from index 7 for LEN-3
        // bytes. For example, LEN 5 yields bytes 7 and 8 and needs at least 9 bytes.
        const size_t len = bytes[3];
        Sent s{bytes[4], bytes[5], bytes[6], {}};
        // A line too short for its LEN is kept with empty data rather than dropped.
        if (len >= 3 && 7 + len - 3 <= bytes.size())
            s.data.assign(bytes.begin() + 7, bytes.begin() + long(7 + len - 3));
        out.push_back(std::move(s));
    }
    // Clearing makes the next Drain return only later traffic.
    amp->Capture().Clear();
    return out;
}

QWidget *EqFixture::Ctl(const QString &name) const
{
    return wnd->GetPaintManager().FindControl(name);
}

QString EqFixture::TextOf(const QString &name) const
{
    return Text(Ctl(name));
}

UIEqualizer *EqFixture::Curve() const
{
    return wnd->GetPaintManager().FindControl<UIEqualizer>("equalizer");
}

} // namespace kx::test
