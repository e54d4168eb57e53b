// The download tool run: what the worker reports for what the tool printed,
// the time-out that ends the tool with all it started, and our own download
// program writing into the simulated amplifier.
#include "sim/firmware_install.h"
#include "sim/full_responder.h"
#include "sim/install_port.h"
#include "sim/install_protocol.h"
#include "sim/sim_amplifier.h"
#include "tests/update/fw_fixture.h"
#include "update/download_run.h"
#include "update/package.h"
#include "update/update_messages.h"
#include "update/update_settings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace kx {
namespace {

using test::ScratchDir;

// Collects what a worker posts to its window.
class Inbox : public MessageSink {
public:
    Inbox() : handle_(RegisterWindow(this)) {}
    ~Inbox() override { UnregisterWindow(handle_); }
    void Deliver(PostedMessage m) override
    {
        // Deliver may run on the worker's thread while the test thread calls Seen, so both take
        // the same mutex; only the id and wParam of each message are kept, in the order they
        // arrived.
        std::lock_guard lock(mutex_);
        seen_.push_back({m.id, m.wParam});
    }
    WindowHandle Handle() const { return handle_; }
    std::vector<std::pair<uint32_t, uintptr_t>> Seen()
    {
        // Returns a copy taken under the lock, so the caller can compare it without racing later
        // deliveries.
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    WindowHandle handle_;
    std::mutex mutex_;
    std::vector<std::pair<uint32_t, uintptr_t>> seen_;
};

// Writes the script as download.bat in the scratch folder and uses that folder as the working
// directory; a failed write is reported but the test goes on with whatever options result.
ToolRunOptions ScriptRun(const ScratchDir &dir, const std::string &script, int timeoutMs = 20000)
{
    EXPECT_TRUE(test::WriteFile(dir.File("download.bat"), script));
    ToolRunOptions o;
    o.batchFile = QString::fromStdString(dir.File("download.bat"));
    o.workingDir = QString::fromStdString(dir.Path());
    o.timeoutMs = timeoutMs;
    return o;
}

// Alive: a /proc entry that is not a zombie (nothing reaps orphans here).
bool Alive(long pid)
{
    // A missing or empty stat file means the process no longer exists.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The state letter sits one space after the closing parenthesis of the command name, and rfind
    // copes with a ')' inside the name: for "123 (sleep) S ..." close is 10 and line[12] is 'S'.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(DownloadRun, TheMarkerDecidesAndTheWindowHearsInOrder)
{
    using Seen = std::vector<std::pair<uint32_t, uintptr_t>>;
    // Success resets the bar, sets it to 100 and asks for a replug; failure resets the bar and
    // reports the failure. Every wParam is 0 except the progress value.
    const Seen finished = {{WM_UPDATE_RESET_PROGRESS, 0}, {WM_UPDATE_PROGRESS, 100}, {WM_UPDATE_REPLUG, 0}};
    const Seen failed = {{WM_UPDATE_RESET_PROGRESS, 0}, {WM_UPDATE_FAILED, 0}};
    const struct {
        const char *what;
        std::string script;
        Seen expected;
    } cases[] = {
        {"marker among other lines", "echo one; echo KX-DOWNLOAD-COMPLETE firmware v1.41; echo after\n", finished},
        {"marker ends the output", "echo busy; printf 'KX-DOWNLOAD-COMPLETE'\n", finished},
        {"marker on standard error", "echo KX-DOWNLOAD-COMPLETE >&2\n", finished},
        {"no marker", "echo writing 40%; exit 0\n", failed},
        {"marker split over two words", "echo KX-DOWNLOAD; echo -COMPLETE\n", failed},
        {"failing tool", "echo KX-DOWNLOAD-COMPLET; exit 3\n", failed},
    };
    // Each case gets its own folder and inbox, so no messages from one case reach the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        Inbox inbox;
        // The returned flag must be true exactly for the cases whose expected sequence is the
        // finished one.
        EXPECT_EQ(RunAndReport(inbox.Handle(), ScriptRun(dir, c.script)), c.expected == finished);
        EXPECT_EQ(inbox.Seen(), c.expected);
    }
    // A batch file that is not there runs nothing.
    ScratchDir dir;
    Inbox inbox;
    ToolRunOptions o = ScriptRun(dir, "");
    // The script is still written, but the options name a file that never exists; the window still
    // hears a reset followed by a failure.
    o.batchFile = QString::fromStdString(dir.File("gone.bat"));
    EXPECT_FALSE(RunAndReport(inbox.Handle(), o));
    EXPECT_EQ(inbox.Seen(), failed);
}

TEST(DownloadRun, RunsInThePackageFolderWithItsEnvironmentAndNeverBlocksOnOutput)
{
    ScratchDir dir;
    // 3 MB, far more than a pipe holds, before the marker.
    ToolRunOptions o = ScriptRun(dir, "pwd; echo \"port=$KX_TEST_PORT\"; head -c 3000000 /dev/zero | tr '\\0' x; "
                                      "echo; echo KX-DOWNLOAD-COMPLETE\n");
    // The script echoes this variable, so the second output line shows the extra environment
    // reached the tool.
    o.environment = {"KX_TEST_PORT=/run/amp"};
    const ToolRun run = RunDownloadTool(o);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    // The output starting with the scratch path shows that pwd ran in the working directory from
    // the options.
    EXPECT_TRUE(run.output.startsWith(QByteArray::fromStdString(dir.Path()) + "\nport=/run/amp\n"));
    // More than 3,000,000 bytes came back, so none of the filler was dropped before the marker.
    EXPECT_GT(run.output.size(), 3000000);
    EXPECT_TRUE(DownloadFinished(run.output));
}

TEST(DownloadRun, AToolThatHangsIsEndedWithItsChildren)
{
    const struct {
        const char *what;
        int timeoutMs;
        int cancelAfterMs;  // -1: never
    } cases[] = {{"time-out", 400, -1}, {"cancelled", 60000, 400}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        // The shell starts a background sleep and prints its pid and its own pid, then sleeps 60 s
        // in the foreground; the marker could only appear after that.
        ToolRunOptions o = ScriptRun(dir, "sleep 60 & echo child $!; echo shell $$; sleep 60; echo KX-DOWNLOAD-COMPLETE\n",
                                     c.timeoutMs);
        std::atomic<bool> cancel{false};
        o.cancel = &cancel;
        std::thread canceller;
        if (c.cancelAfterMs >= 0)
            canceller = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.cancelAfterMs));
                cancel = true;
            });
        QElapsedTimer clock;
        clock.start();
        const ToolRun run = RunDownloadTool(o);
        // Joined before the checks so the thread's references to c and cancel end within this
        // iteration.
        if (canceller.joinable())
            canceller.join();
        // Under 5 s against 60 s sleeps shows the run was cut short rather than waited out.
        EXPECT_LT(clock.elapsed(), 5000);
        // Exactly one of timedOut and cancelled is set, matching the way the case ends.
        EXPECT_EQ(run.timedOut, c.cancelAfterMs < 0);
        EXPECT_EQ(run.cancelled, c.cancelAfterMs >= 0);
        EXPECT_FALSE(DownloadFinished(run.output));
        // What it printed before the end was read while it ran.
        const QRegularExpressionMatch child = QRegularExpression("child (\\d+)").match(QString(run.output));
        const QRegularExpressionMatch shell = QRegularExpression("shell (\\d+)").match(QString(run.output));
        ASSERT_TRUE(child.hasMatch() && shell.hasMatch()) << run.output.toStdString();
        // The kill is sent to the whole group at once; a busy machine may
        // take a moment to carry it out.
        auto gone = [](long pid) {
            // Polls up to 200 × 10 ms, so about 2 s per pid, until it is gone or a zombie.
            for (int i = 0; i < 200 && Alive(pid); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return !Alive(pid);
        };
        // The background sleep is checked as well as the shell, so killing only the shell would
        // fail here.
        EXPECT_TRUE(gone(child.captured(1).toLong()));
        EXPECT_TRUE(gone(shell.captured(1).toLong()));
    }
}

// --- our download program against the simulated amplifier ---

class DownloadProgram : public ::testing::Test {
public:
    void SetUp() override
    {
        sim::FullResponderConfig config;
        // The amplifier starts on firmware 1.30, and the release written later carries 1.41.
        config.mainVersion = 1;
        config.slaveVersion = 30;
        amp = sim::CreateFullAmplifier(config, std::chrono::milliseconds(20));
        // Records every plug change under the mutex, since the simulated device may call this from
        // another thread.
        amp.device->SetPlugListener([this](bool plugged) {
            std::lock_guard lock(mutex);
            plugs.push_back(plugged);
        });
        std::string error;
        // Each install request is answered against this fixture's device and responder; on failure
        // port stays empty and error holds the reason.
        port = sim::InstallPort::Start(
            [this](const std::string &request) { return AnswerInstallRequest(*amp.device, *amp.responder, request); },
            &error);
        ASSERT_TRUE(port) << error;
        // The package as the forced update makes it: the program's own archives.
        const ResourceLookup release = EmbeddedFirmwareResources()(kFirmwareResource, kResourceType);
        ASSERT_EQ(release.status, ResourceLookup::Status::Found);
        ASSERT_TRUE(test::WriteFile(ws.File("MCU_UPG.bin"), std::string(release.data, release.size)));
        package = PreparePackage(EmbeddedFirmwareResources(), ws.Path(), ws.File("MCU_UPG.bin"), kDefaultFirmwarePassword);
        ASSERT_EQ(package.code, PackageCode::Ready);
    }
    // The listener captures this, so it is removed before the fixture goes away.
    void TearDown() override { amp.device->SetPlugListener(nullptr); }

    ToolRun Run(bool withPort = true)
    {
        ToolRunOptions o;
        o.batchFile = QString::fromStdString(package.batchFile);
        o.workingDir = QString::fromStdString(package.folder);
        o.timeoutMs = 20000;
        // A pace of 0 keeps the program from waiting between writes.
        o.environment = {"KX_DOWNLOAD_PACE_MS=0"};
        // Without the port variable the program has no amplifier to reach; the "no amplifier to
        // write to" case uses this.
        if (withPort)
            o.environment << QStringLiteral("%1=%2").arg(sim::kInstallPortEnv, QString::fromStdString(port->SocketPath()));
        return RunDownloadTool(o);
    }
    std::vector<bool> Plugs()
    {
        std::lock_guard lock(mutex);
        return plugs;
    }

    sim::FullAmplifier amp;
    std::unique_ptr<sim::InstallPort> port;
    ScratchDir ws;
    PackageResult package;
    std::mutex mutex;
    std::vector<bool> plugs;
};

TEST_F(DownloadProgram, WritesTheReleaseAndTheAmplifierRestartsWithIt)
{
    const ToolRun run = Run();
    EXPECT_TRUE(DownloadFinished(run.output)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("v1.41"));
    EXPECT_EQ(amp.responder->Firmware(), std::make_pair(uint8_t(1), uint8_t(41)));
    // Waits up to 2 s for the restart, expected as an unplug followed by a plug.
    for (int i = 0; i < 200 && Plugs().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Plugs(), (std::vector<bool>{false, true}));
}

TEST_F(DownloadProgram, WritesNothingItCannotCheckOrDeliver)
{
    const struct {
        const char *what;
        std::function<void(DownloadProgram &)> spoil;
        bool withPort;
        const char *says;
    } cases[] = {
        {"no amplifier to write to", [](DownloadProgram &) {}, false, "nothing written"},
        {"amplifier unplugged", [](DownloadProgram &t) { t.amp.device->Unplug(); }, true, "not connected"},
        {"image cut short",
         [](DownloadProgram &t) {
             std::string app = test::ReadFile(t.package.folder + "/app.bin");
             // Drops the last byte of app.bin so its length no longer matches.
             test::WriteFile(t.package.folder + "/app.bin", app.substr(0, app.size() - 1));
         },
         true, "app.bin: image length"},
        {"image of another release",
         [](DownloadProgram &t) {
             // Overwrites dsp_image.bin with the data of entry 4 from the entries made for 1.40.
             test::WriteFile(t.package.folder + "/dsp_image.bin", test::ReleaseEntries(1, 40)[4].data);
         },
         true, "another firmware version"},
        {"image missing", [](DownloadProgram &t) { std::remove((t.package.folder + "/jl_isd.fw").c_str()); }, true,
         "jl_isd.fw: cannot be read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the amplifier, port and package for each case, so one case's damage never
        // reaches the next; TearDown at the end of each pass detaches the listener again.
        SetUp();
        c.spoil(*this);
        const ToolRun run = Run(c.withPort);
        EXPECT_FALSE(DownloadFinished(run.output));
        EXPECT_TRUE(run.output.contains(c.says)) << run.output.toStdString();
        // Every failing case leaves the amplifier on its starting firmware 1.30.
        EXPECT_EQ(amp.responder->Firmware(), std::make_pair(uint8_t(1), uint8_t(30)));
        TearDown();
    }
}

} // namespace
} // namespace kx
