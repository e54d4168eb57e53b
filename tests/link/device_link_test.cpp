// The device link against the simulated amplifier: exchanges, the queue and
// its worker, time-outs, closing and unplugging mid-exchange, and concurrent
// senders.
#include "link/device_link.h"
#include "link/reply_records.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"
#include "sim/basic_responder.h"
#include "sim/sim_amplifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace kx {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// These are the subcommand bytes the tests send. Each one appears as the sixth byte of the logged
// OUT frame, for example the 04 in "00 aa 55 04 01 04 bb 01 3b" for mute.
constexpr uint8_t kVolume = 0x02;
constexpr uint8_t kMute = 0x04;
constexpr uint8_t kHandshake = 0x08;

// Records every frame the link's parser completes.
class RecordingSink : public FrameSink {
public:
    void OnDspFrame(uint8_t len, const uint8_t *p) override { Add(CMD_DSP, len, p); }
    void OnFlashFrame(uint8_t len, const uint8_t *p) override { Add(CMD_FLASH, len, p); }
    void OnMcuFrame(uint8_t len, const uint8_t *p) override { Add(CMD_MCU, len, p); }

    // Returns a copy taken under the lock, because the link's worker thread adds frames while the
    // test thread reads them.
    std::vector<Bytes> Frames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        frames_.clear();
    }

private:
    // Stores the type byte followed by len - 1 bytes of the payload. A mute acknowledgement is
    // therefore kept as the five bytes {CMD_DSP, kMute, OP_ACK, ACK_READY, 0x01}.
    void Add(uint8_t type, uint8_t len, const uint8_t *p)
    {
        Bytes frame{type};
        frame.insert(frame.end(), p, p + len - 1);
        std::lock_guard lock(mutex_);
        frames_.push_back(frame);
    }
    mutable std::mutex mutex_;
    std::vector<Bytes> frames_;
};

// Turns the diagnostic log on into a temporary file for one test. The log
// flushes in batches, so Text() ends the log and reads it once everything
// to be checked has happened.
class LogFile {
public:
    // Start's result is checked with EXPECT rather than ASSERT, so a log that fails to start shows
    // up in the test's output without aborting the constructor.
    LogFile() : path_(::testing::TempDir() + "link_test.log")
    {
        diaglog::SetConsoleEcho(false);
        EXPECT_TRUE(diaglog::Start(path_));
    }
    ~LogFile()
    {
        diaglog::Close();
        std::remove(path_.c_str());
    }
    std::string Text() const
    {
        // Closing the log flushes the last batch before the file is read. Nothing logged after the
        // first Text() call reaches the file.
        diaglog::Close();
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string path_;
};

// Polls every millisecond until pred holds, or returns false once the limit (5 s by default) has
// passed. The callers wrap it in ASSERT or EXPECT.
template <typename Pred>
bool WaitFor(Pred pred, milliseconds limit = milliseconds(5000))
{
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

// "[ 0.001] OUT 00 aa 55 ..." -> 'O'; the frame's SUBCMD and first data byte for OUT lines.
char Direction(const std::string &line) { return line[line.find(']') + 2]; }
// Takes the nine bytes after "OUT": nine "xx " groups minus the trailing space gives 3 * 9 - 1 =
// 26 characters.
std::string OutFrame(const std::string &line) { return line.substr(line.find("OUT") + 4, 3 * 9 - 1); }

// SetUp only builds the simulated amplifier. Each test calls MakeLink, or builds its own link,
// after choosing a time-out scale.
class DeviceLinkTest : public ::testing::Test {
protected:
    // Scale of the link's time-outs in this test: 10000 ms become 10000 / scale.
    void MakeLink(int scale = 100)
    {
        LinkOptions options;
        options.deviceFactory = amp->Factory();
        // Every time-out the link asks for is divided by `scale`. With 100 a 10000 ms reply wait
        // lasts 100 ms, and with 1 it keeps its real length.
        options.timeoutPolicy = [scale](int ms) { return ms / scale; };
        link = std::make_unique<DeviceLink>(std::move(options));
        // Decoded frames go to the recording sink instead of the link's own decoder.
        link->SetFrameSink(&sink);
    }

    // The looping tests call this again, so each case gets a fresh responder and amplifier, with
    // zero latency and the OUT/IN capture turned on.
    void SetUp() override
    {
        responder = std::make_shared<sim::BasicResponder>();
        amp = sim::SimulatedAmplifier::Create(responder);
        faults.writeLatencyMs = 0;
        faults.readLatencyMs = 0;
        amp->SetFaults(faults);
        amp->Capture().Enable(true);
    }

    // Each call starts from the baseline `faults`, so a fault set by an earlier call is not kept.
    void Fault(void (*set)(sim::SimFaults &))
    {
        sim::SimFaults f = faults;
        set(f);
        amp->SetFaults(f);
    }

    // With `immediately` the exchange runs at once and the result says whether it was answered.
    // Otherwise the edit is handed to the queue's worker, and the result says whether the queue
    // took it.
    bool SetMute(uint8_t on, bool immediately)
    {
        return link->SendCtrlCommand(CMD_DSP, kMute, OP_SET, &on, 1, immediately);
    }
    // Uses the call's default arguments. The tests treat its result as whether the volume query
    // got its reply.
    bool QueryVolume() { return link->SendCtrlCommand(CMD_DSP, kVolume, OP_GET, nullptr, 0); }

    std::shared_ptr<sim::BasicResponder> responder;
    std::shared_ptr<sim::SimulatedAmplifier> amp;
    sim::SimFaults faults;
    RecordingSink sink;
    std::unique_ptr<DeviceLink> link;
};

TEST_F(DeviceLinkTest, HandshakeReachesTheDecoderAndTheMainWindow)
{
    struct Inbox : MessageSink {
        void Deliver(PostedMessage m) override
        {
            std::lock_guard lock(mutex);
            messages.push_back(std::move(m));
        }
        std::mutex mutex;
        std::vector<PostedMessage> messages;
    } inbox;
    MakeLink();
    // With no sink, the link decodes with its own decoder. That decoder updates State() and posts
    // the reply to the main window.
    link->SetFrameSink(nullptr);   // the real decoder
    const WindowHandle window = RegisterWindow(&inbox);
    // Storing the handle as the main window is what routes the handshake reply into `inbox`.
    link->Windows().main.store(window);

    ASSERT_TRUE(link->Open());
    EXPECT_TRUE(link->IsOpen());
    EXPECT_TRUE(link->SendCtrlCommand(CMD_MCU, kHandshake, OP_SET, nullptr, 0));
    UnregisterWindow(window);

    // These values come from the simulated amplifier's handshake reply, decoded by the link.
    EXPECT_TRUE(link->State().mcu_is_normal_mode.load());
    EXPECT_EQ(link->State().model.load(), 92);
    ASSERT_EQ(inbox.messages.size(), 1u);
    EXPECT_EQ(inbox.messages[0].id, WM_READ_MCU_VALUE);
    const auto *reply = dynamic_cast<const HandshakeReply *>(inbox.messages[0].record.get());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->mainVersion, 1);
    EXPECT_EQ(reply->slaveVersion, 41);
}

TEST_F(DeviceLinkTest, OpenFailuresLeaveTheLinkClosedAndSayWhy)
{
    struct Case {
        const char *name;
        void (*prepare)(sim::SimulatedAmplifier &);
        HidOpenError error;
        const char *logged;
    };
    const Case cases[] = {
        {"absent", [](sim::SimulatedAmplifier &a) { a.Unplug(); }, HidOpenError::NotFound, "unable to open device\n"},
        {"no_permission",
         [](sim::SimulatedAmplifier &a) {
             auto f = a.Faults();
             f.denyPermission = true;
             a.SetFaults(f);
         },
         HidOpenError::NoPermission, "permission denied (install the udev rule)\n"},
        {"descriptors",
         [](sim::SimulatedAmplifier &a) {
             auto f = a.Faults();
             f.failDescriptorStrings = true;
             a.SetFaults(f);
         },
         HidOpenError::DescriptorsFailed, "read HID info error, unable open device correctly\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh amplifier and link per case, because Unplug and the fault settings would
        // otherwise carry over into the next case.
        SetUp();
        MakeLink();
        c.prepare(*amp);
        // The log starts after `prepare`, so it holds only what Open wrote.
        LogFile log;
        EXPECT_FALSE(link->Open());
        EXPECT_FALSE(link->IsOpen());
        EXPECT_EQ(link->LastOpenError(), c.error);
        EXPECT_EQ(amp->OpenHandles(), 0) << "a handle given up on must be closed";
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        // A link that failed to open refuses exchanges without writing a single report.
        EXPECT_FALSE(QueryVolume());
        EXPECT_EQ(amp->ReportsWritten(), 0u);
    }
}

TEST_F(DeviceLinkTest, QueuedEditsAreWrittenInOrderEachFollowedByOneRead)
{
    MakeLink();
    ASSERT_TRUE(link->Open());
    link->EnableQueue();
    // 0xF6 is -10 as a signed byte, which is why the responder reports a volume of -10 afterwards.
    const uint8_t volume = 0xF6;
    EXPECT_TRUE(SetMute(1, false));
    EXPECT_TRUE(link->SendCtrlCommand(CMD_DSP, kVolume, OP_SET, &volume, 1, false));
    EXPECT_TRUE(SetMute(0, false));

    // Waits for the decoded frames as well as the reads, because the worker decodes a reply after
    // reading it.
    ASSERT_TRUE(WaitFor([&] { return amp->ReportsRead() == 3 && sink.Frames().size() == 3; }));
    const std::vector<std::string> lines = amp->Capture().Lines();
    ASSERT_EQ(lines.size(), 6u);
    std::string directions;
    for (const std::string &line : lines)
        directions += Direction(line);
    // Each queued edit is written and its reply read before the next write, giving three OUT/IN
    // pairs.
    EXPECT_EQ(directions, "OIOIOI");
    EXPECT_EQ(OutFrame(lines[0]), "00 aa 55 04 01 04 bb 01 3b");
    EXPECT_EQ(OutFrame(lines[2]), "00 aa 55 04 01 02 bb f6 48");
    EXPECT_EQ(OutFrame(lines[4]), "00 aa 55 04 01 04 bb 00 3c");
    EXPECT_EQ(sink.Frames()[1], (Bytes{CMD_DSP, kVolume, OP_ACK, ACK_READY, 0xF6}));
    EXPECT_EQ(responder->Volume(), -10);
    EXPECT_EQ(responder->Mute(), 0);
}

TEST_F(DeviceLinkTest, EditsMadeWhileTheQueueIsDisabledAreDropped)
{
    MakeLink();
    ASSERT_TRUE(link->Open());
    // Open leaves the queue off until EnableQueue. Disabling it again brings back the refusals.
    EXPECT_FALSE(link->QueueEnabled());   // off until the initial read-back is done
    EXPECT_FALSE(SetMute(1, false));
    link->EnableQueue();
    link->DisableQueue();
    EXPECT_FALSE(SetMute(1, false));
    EXPECT_EQ(link->QueuedCount(), 0u);
    // The pause gives the worker time to poll. If any refused edit had been kept anyway,
    // ReportsWritten would no longer be zero.
    std::this_thread::sleep_for(milliseconds(30));   // several worker polls
    EXPECT_EQ(amp->ReportsWritten(), 0u);
    // Immediate exchanges do not depend on the queue.
    EXPECT_TRUE(SetMute(1, true));
    EXPECT_EQ(responder->Mute(), 1);
}

TEST_F(DeviceLinkTest, ReplyFaultsNeverDesynchroniseTheLink)
{
    struct Case {
        const char *name;
        void (*set)(sim::SimFaults &);
        bool exchangeOk;     // the reply came
        size_t frames;       // decoded by the exchange itself
        size_t afterRead;    // after one more ReadHIDData
    };
    const Case cases[] = {
        {"dropped", [](sim::SimFaults &f) { f.dropReplies = 1; }, false, 0, 0},
        {"corrupted", [](sim::SimFaults &f) { f.corruptChecksums = 1; }, false, 0, 0},
        // The exchange reads the second report too: the reply is whole then.
        {"split", [](sim::SimFaults &f) { f.splitReplies = 1; }, true, 1, 1},
        {"noise", [](sim::SimFaults &f) { f.noiseBytes = 9; }, true, 1, 1},
        {"noise_over_two_reports", [](sim::SimFaults &f) { f.noiseBytes = 60; }, true, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A fresh sink per case, so the frame counts start at zero.
        RecordingSink fresh;
        MakeLink();
        link->SetFrameSink(&fresh);
        ASSERT_TRUE(link->Open());
        // Set after Open, so only the exchanges below meet the fault.
        Fault(c.set);
        EXPECT_EQ(QueryVolume(), c.exchangeOk);
        EXPECT_EQ(fresh.Frames().size(), c.frames);
        (void)link->ReadHIDData(10);
        EXPECT_EQ(fresh.Frames().size(), c.afterRead);
        // The next exchange is answered and decoded normally.
        EXPECT_TRUE(SetMute(1, true));
        ASSERT_FALSE(fresh.Frames().empty());
        EXPECT_EQ(fresh.Frames().back(), (Bytes{CMD_DSP, kMute, OP_ACK, ACK_READY, 0x01}));
        EXPECT_TRUE(link->IsOpen());
        // Hands the link back the fixture's sink before `fresh` goes out of scope at the end of
        // the iteration.
        link->SetFrameSink(&sink);
    }
}

TEST_F(DeviceLinkTest, AQueuedEditWhoseReplyIsLostGoesOutAgainAndTheLinkStaysUsable)
{
    MakeLink(100);   // the worker's 10000 ms wait lasts 100 ms here
    ASSERT_TRUE(link->Open());
    link->EnableQueue();
    Fault([](sim::SimFaults &f) { f.dropReplies = 1; });
    LogFile log;
    const auto start = Clock::now();
    EXPECT_TRUE(SetMute(1, false));
    ASSERT_TRUE(WaitFor([&] { return amp->ReportsWritten() == 2 && sink.Frames().size() == 1; }));
    EXPECT_GE(Clock::now() - start, milliseconds(100));
    EXPECT_EQ(sink.Frames()[0], (Bytes{CMD_DSP, kMute, OP_ACK, ACK_READY, 0x01}));
    EXPECT_TRUE(QueryVolume());
    EXPECT_TRUE(link->IsOpen());
    // An OP_GET reply arrives as an OP_UPDATE frame carrying the current volume, 0.
    EXPECT_EQ(sink.Frames().back(), (Bytes{CMD_DSP, kVolume, OP_UPDATE, 0x00}));
    const std::string text = log.Text();
    EXPECT_NE(text.find("ReadHIDData NumberOfBytesRead = 0\n"), std::string::npos);
    EXPECT_NE(text.find("subcmd 0x04 was not answered; sent again\n"), std::string::npos) << text;
    // A lost reply leads to a resend, not to a sender giving up.
    EXPECT_EQ(text.find("time out, break out send cmd!"), std::string::npos);
}

TEST_F(DeviceLinkTest, AQueuedEditThatCannotHaveTheLinkInTimeIsSentOnceItIsFree)
{
    MakeLink(100);   // a sender waits 20 ms beyond the exchange in progress
    ASSERT_TRUE(link->Open());
    link->EnableQueue();
    // Every write outlasts what its exchange promised, so a waiting sender gives up.
    Fault([](sim::SimFaults &f) { f.writeLatencyMs = 400; });
    LogFile log;
    // `other` holds the link for its 400 ms write. The queued mute's wait runs out ("time out,
    // break out send cmd!"), so the worker waits until the link is free and then sends it.
    std::thread other([&] { EXPECT_TRUE(QueryVolume()); });
    std::this_thread::sleep_for(milliseconds(50));   // `other` holds the link now
    EXPECT_TRUE(SetMute(1, false));
    EXPECT_TRUE(WaitFor([&] { return responder->Mute() == 1; }));
    other.join();
    const std::string text = log.Text();
    EXPECT_NE(text.find("time out, break out send cmd!\n"), std::string::npos) << text;
    EXPECT_NE(text.find("subcmd 0x04 waits for the link to be free\n"), std::string::npos) << text;
}

TEST_F(DeviceLinkTest, QueuedEditsThatDoNotReachTheAmplifierGoBackToTheMainWindow)
{
    struct Inbox : MessageSink {
        void Deliver(PostedMessage m) override
        {
            std::lock_guard lock(mutex);
            // Keeps only the UnsentEdit records that arrive as WM_EDIT_NOT_SENT.
            if (const auto *edit = dynamic_cast<const UnsentEdit *>(m.record.get()); edit && m.id == WM_EDIT_NOT_SENT)
                edits.push_back(edit->command);
        }
        size_t Count()
        {
            std::lock_guard lock(mutex);
            return edits.size();
        }
        std::mutex mutex;
        std::vector<CommandRecord> edits;
    } inbox;
    MakeLink(100);
    const WindowHandle window = RegisterWindow(&inbox);
    link->Windows().main.store(window);
    ASSERT_TRUE(link->Open());
    link->EnableQueue();
    // No reply comes for the rest of the test.
    Fault([](sim::SimFaults &f) { f.dropReplies = 1000; });

    // Never answered: it goes out twice, then the window hears of it.
    EXPECT_TRUE(SetMute(1, false));
    ASSERT_TRUE(WaitFor([&] { return inbox.Count() == 1; }));
    // The original write plus one resend, after which the edit is handed back to the window.
    EXPECT_EQ(amp->ReportsWritten(), 2u);

    // The link closes under queued edits: the one in flight and those behind it.
    const uint8_t volume = 0xF6;
    EXPECT_TRUE(link->SendCtrlCommand(CMD_DSP, kVolume, OP_SET, &volume, 1, false));
    EXPECT_TRUE(SetMute(0, false));
    // The third write is the volume edit, which is now waiting for its reply, while the second
    // mute is still queued.
    ASSERT_TRUE(WaitFor([&] { return amp->ReportsWritten() == 3; }));
    // Closing hands back both the edit in flight and the one queued behind it, and writes nothing
    // more.
    link->CloseHIDDevice(false);
    ASSERT_TRUE(WaitFor([&] { return inbox.Count() == 3; }));
    UnregisterWindow(window);
    EXPECT_EQ(amp->ReportsWritten(), 3u);
    std::vector<Bytes> seen;
    for (const CommandRecord &r : inbox.edits) {
        Bytes b{r.type, r.subcmd, r.optype};
        b.insert(b.end(), r.payload.begin(), r.payload.end());
        seen.push_back(b);
    }
    // The edits come back in the order they were queued.
    EXPECT_EQ(seen, (std::vector<Bytes>{{CMD_DSP, kMute, OP_SET, 1}, {CMD_DSP, kVolume, OP_SET, 0xF6},
                                        {CMD_DSP, kMute, OP_SET, 0}}));
}

TEST_F(DeviceLinkTest, ALateReplyIsDroppedNotTakenForTheAmplifiersState)
{
    MakeLink(10);   // replies are waited for 1000 ms: far from the latency, however loaded the machine
    ASSERT_TRUE(link->Open());
    // A read latency of 1500 ms is longer than the scaled 1000 ms reply wait, so the query gives
    // up before its reply arrives.
    auto slow = [](sim::SimFaults &f) { f.readLatencyMs = 1500; };
    Fault(slow);
    EXPECT_FALSE(QueryVolume());   // it gave up before the reply came
    // Asked again: the first value to come answers it, the other one is
    // dropped whenever it comes.
    amp->SetFaults(faults);
    EXPECT_TRUE(QueryVolume());
    // Two replies arrived, yet only one frame was decoded: the first query's late reply was
    // dropped.
    EXPECT_EQ(sink.Frames(), (std::vector<Bytes>{{CMD_DSP, kVolume, OP_UPDATE, 0x00}}));

    // A late value found by a later exchange is dropped too: it tells of the
    // amplifier as it was, before the volume set meanwhile. A report the
    // amplifier sends unasked passes (taken in by the exchange after).
    Fault(slow);
    EXPECT_FALSE(QueryVolume());
    // 1500 ms after the write, the stale reply is waiting to be read.
    std::this_thread::sleep_for(milliseconds(600));   // the late value is there now
    // The single unasked report appears as the middle frame, {CMD_DSP, 70, OP_UPDATE, 0}.
    Fault([](sim::SimFaults &f) { f.dspOffReports = 1; });
    // Cleared so the comparison covers only the two exchanges below.
    sink.Clear();
    const uint8_t volume = 0xF6;
    EXPECT_TRUE(link->SendCtrlCommand(CMD_DSP, kVolume, OP_SET, &volume, 1, true));
    EXPECT_TRUE(SetMute(1, true));
    // The stale volume 0x00 is missing: only the new acknowledgement and the unasked report pass.
    EXPECT_EQ(sink.Frames(), (std::vector<Bytes>{{CMD_DSP, kVolume, OP_ACK, ACK_READY, 0xF6},
                                                 {CMD_DSP, 70, OP_UPDATE, 0},
                                                 {CMD_DSP, kMute, OP_ACK, ACK_READY, 0x01}}));
}

TEST_F(DeviceLinkTest, ClosingEndsAReadTheWorkerIsWaitingIn)
{
    MakeLink(1);   // real 10000 ms reply wait
    ASSERT_TRUE(link->Open());
    link->EnableQueue();
    Fault([](sim::SimFaults &f) { f.dropReplies = 1; });
    LogFile log;
    EXPECT_TRUE(SetMute(1, false));
    ASSERT_TRUE(WaitFor([&] { return amp->ReportsWritten() == 1; }));
    std::this_thread::sleep_for(milliseconds(20));   // the worker is inside its read

    const auto start = Clock::now();
    link->CloseHIDDevice(false);
    // The worker sits in a 10000 ms read. Finishing well under 2 s shows that the close cut that
    // read short.
    EXPECT_LT(Clock::now() - start, milliseconds(2000));
    EXPECT_FALSE(link->IsOpen());
    EXPECT_EQ(amp->OpenHandles(), 0);
    // This log line marks where the read found the handle gone.
    EXPECT_NE(log.Text().find("mHidHandle is NULL\n"), std::string::npos);

    // The worker carries on: after reopening, the next edit goes through.
    ASSERT_TRUE(link->Open());
    EXPECT_TRUE(SetMute(0, false));
    ASSERT_TRUE(WaitFor([&] { return sink.Frames().size() == 1; }));
    EXPECT_EQ(responder->Mute(), 0);
}

TEST_F(DeviceLinkTest, DestroyingTheLinkDiscardsQueuedRecordsUnsent)
{
    MakeLink(1);
    ASSERT_TRUE(link->Open());
    link->EnableQueue();
    Fault([](sim::SimFaults &f) { f.dropReplies = 1; });   // the first edit keeps the worker waiting
    LogFile log;
    EXPECT_TRUE(SetMute(1, false));
    ASSERT_TRUE(WaitFor([&] { return amp->ReportsWritten() == 1; }));
    // Five more edits queue up behind the one waiting for its reply, alternating mute 0 and 1 (i &
    // 1).
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(SetMute(static_cast<uint8_t>(i & 1), false));
    EXPECT_EQ(link->QueuedCount(), 5u);

    const auto start = Clock::now();
    // Taking about as long as the close test shows that destruction does not wait out the worker's
    // 10000 ms read.
    link.reset();
    EXPECT_LT(Clock::now() - start, milliseconds(2000));
    EXPECT_EQ(amp->ReportsWritten(), 1u);
    EXPECT_EQ(amp->OpenHandles(), 0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("McuCmdThread end\n"), std::string::npos);
    size_t discarded = 0;
    // Each record taken from the queue logs "get mcmd": the one sent and the five that were
    // discarded, six in all.
    for (size_t at = text.find("get mcmd"); at != std::string::npos; at = text.find("get mcmd", at + 1))
        ++discarded;
    EXPECT_EQ(discarded, 6u);   // the one sent, then the five dropped
}

TEST_F(DeviceLinkTest, ConcurrentSendersNeverInterleaveExchanges)
{
    // The 1 ms latencies widen the window in which two senders could interleave.
    faults.writeLatencyMs = 1;
    faults.readLatencyMs = 1;
    amp->SetFaults(faults);
    MakeLink();
    ASSERT_TRUE(link->Open());
    link->EnableQueue();

    constexpr int kThreads = 3;
    constexpr int kEach = 15;
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                if (!QueryVolume())
                    ++failures;
        });
    // A background thread feeding the worker's queue at the same time.
    senders.emplace_back([&] {
        for (int i = 0; i < kEach; ++i)
            if (!SetMute(static_cast<uint8_t>(i & 1), false))
                ++failures;
    });
    for (std::thread &s : senders)
        s.join();
    // Three query threads and one queue feeder make 3 * 15 + 15 = 60 exchanges.
    const size_t total = kThreads * kEach + kEach;
    ASSERT_TRUE(WaitFor([&] { return amp->ReportsRead() == total; }));
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(sink.Frames().size(), total);

    const std::vector<std::string> lines = amp->Capture().Lines();
    // 120 lines in strict OUT/IN alternation show that no write ever slipped between another
    // exchange's write and its read.
    ASSERT_EQ(lines.size(), 2 * total);
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(Direction(lines[i]), i % 2 == 0 ? 'O' : 'I') << "line " << i << ": " << lines[i];
}

TEST_F(DeviceLinkTest, UnplugDuringAnExchangeFailsItAndReopeningRecovers)
{
    MakeLink();
    ASSERT_TRUE(link->Open());
    // The amplifier vanishes during the exchange, so the query and the immediate mute both fail.
    Fault([](sim::SimFaults &f) { f.unplugAfterWrites = 0; });
    EXPECT_FALSE(QueryVolume());
    EXPECT_FALSE(SetMute(1, true));
    // The link stays open until the plug notice closes it.
    EXPECT_TRUE(link->IsOpen());
    // Closing with the goodbye still leaves the link closed, even though the device is gone.
    link->CloseHIDDevice(true);   // the goodbye fails quietly on a vanished device
    EXPECT_FALSE(link->IsOpen());

    amp->Plug();
    ASSERT_TRUE(link->Open());
    EXPECT_TRUE(link->SendCtrlCommand(CMD_MCU, kHandshake, OP_SET, nullptr, 0));
    EXPECT_EQ(sink.Frames().back()[0], CMD_MCU);
}

TEST_F(DeviceLinkTest, AFrameCutByAnUnplugDoesNotSwallowTheFirstReplyOfTheNextConnection)
{
    MakeLink();
    ASSERT_TRUE(link->Open());
    // The reply comes in two reports and the amplifier vanishes after the first.
    Fault([](sim::SimFaults &f) {
        f.splitReplies = 1;
        f.unplugAfterReads = 1;
    });
    (void)QueryVolume();
    ASSERT_FALSE(amp->Plugged());
    link->CloseHIDDevice(false);
    // Clears the faults before plugging back in, so the new connection behaves normally.
    amp->SetFaults(faults);
    amp->Plug();

    ASSERT_TRUE(link->Open());
    EXPECT_TRUE(SetMute(1, true));
    // Exactly one frame, the mute acknowledgement: the leftover half frame was not joined to the
    // new reply.
    ASSERT_EQ(sink.Frames().size(), 1u);
    EXPECT_EQ(sink.Frames()[0], (Bytes{CMD_DSP, kMute, OP_ACK, ACK_READY, 0x01}));
}

TEST_F(DeviceLinkTest, AShortWriteFailsTheExchangeWithoutWaitingForAReply)
{
    MakeLink(1);   // a reply wait would last the full 10000 ms
    ASSERT_TRUE(link->Open());
    // Two short writes: the hello and the first volume query each have one write come up short.
    Fault([](sim::SimFaults &f) { f.shortWrites = 2; });
    LogFile log;
    const uint8_t hello = 1;
    const auto start = Clock::now();
    // The hello is sent without waiting for a reply, with the extra 0 argument as in the goodbye
    // test.
    EXPECT_FALSE(link->SendCtrlCommand(CMD_MCU, 31, OP_SET, &hello, 1, true, 0));
    EXPECT_FALSE(QueryVolume());
    // Well under the 10000 ms reply wait: a short write fails its exchange without any read.
    EXPECT_LT(Clock::now() - start, milliseconds(2000));
    // The amplifier never saw the whole hello.
    EXPECT_FALSE(responder->PanelConnected());
    // The link stays usable: the next exchange is answered.
    EXPECT_TRUE(QueryVolume());
    EXPECT_TRUE(link->IsOpen());
    const std::string text = log.Text();
    size_t shortWrites = 0;
    for (size_t at = text.find("short write: 32 of 65 bytes\n"); at != std::string::npos;
         at = text.find("short write: 32 of 65 bytes\n", at + 1))
        ++shortWrites;
    EXPECT_EQ(shortWrites, 2u) << text;
}

// Holds whoever reads the first descriptor string (Open) until let go.
class Gate {
public:
    // Marks the arrival and wakes WaitArrived. It then blocks the calling thread, here the one
    // inside Open, until Release.
    void Arrive()
    {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return released_; });
    }
    // Gives up after 5 s, so a test whose Open never reaches the gate fails instead of hanging.
    bool WaitArrived()
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return arrived_; });
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool arrived_ = false, released_ = false;
};

// Forwards every call to the simulated device, except that reading the manufacturer string during
// Open first waits at the gate.
class GatedDevice : public HidDevice {
public:
    GatedDevice(std::unique_ptr<HidDevice> inner, Gate &gate) : inner_(std::move(inner)), gate_(gate) {}
    bool Open(uint16_t vendorId, uint16_t productId) override { return inner_->Open(vendorId, productId); }
    HidOpenError OpenError() const override { return inner_->OpenError(); }
    bool ReadString(HidString which, std::wstring &out) override
    {
        if (which == HidString::Manufacturer)
            gate_.Arrive();
        return inner_->ReadString(which, out);
    }
    bool SetNonBlocking(bool on) override { return inner_->SetNonBlocking(on); }
    int Write(const uint8_t *report, size_t length) override { return inner_->Write(report, length); }
    int ReadTimeout(uint8_t *buffer, size_t length, int timeoutMs) override
    {
        return inner_->ReadTimeout(buffer, length, timeoutMs);
    }
    std::string ErrorText() override { return inner_->ErrorText(); }
    void Close() override { inner_->Close(); }

private:
    std::unique_ptr<HidDevice> inner_;
    Gate &gate_;
};

TEST_F(DeviceLinkTest, ACloseAskedWhileOpeningClosesWhatTheOpenOpened)
{
    Gate gate;
    LinkOptions options;
    options.deviceFactory = [&] { return std::make_unique<GatedDevice>(amp->Factory()(), gate); };
    options.timeoutPolicy = [](int ms) { return ms / 100; };
    link = std::make_unique<DeviceLink>(std::move(options));
    link->SetFrameSink(&sink);

    std::atomic<bool> opened{false};
    // The opener stops inside Open, at the gate.
    std::thread opener([&] { opened = link->Open(); });
    ASSERT_TRUE(gate.WaitArrived());
    EXPECT_EQ(link->Lifecycle(), LinkState::Opening);
    EXPECT_FALSE(link->IsOpen());
    std::thread closer([&] { link->CloseHIDDevice(false); });
    // The close is on record before the open finishes, and waits for it.
    const bool asked = WaitFor([&] { return link->Lifecycle() == LinkState::Closing; });
    gate.Release();
    opener.join();
    closer.join();
    ASSERT_TRUE(asked);

    // The open succeeded and the waiting close then closed what it had opened: no handle remains
    // and no report is written.
    EXPECT_TRUE(opened.load());   // the open itself succeeded; the close came after it
    EXPECT_EQ(link->Lifecycle(), LinkState::Closed);
    EXPECT_EQ(amp->OpenHandles(), 0);
    EXPECT_FALSE(QueryVolume());
    EXPECT_EQ(amp->ReportsWritten(), 0u);
}

TEST_F(DeviceLinkTest, GoodbyeIsWrittenWithoutWaitingForAReply)
{
    MakeLink();
    ASSERT_TRUE(link->Open());
    const uint8_t hello = 1;
    // The hello is written but no reply is read, which ReportsRead() == 0 confirms.
    EXPECT_TRUE(link->SendCtrlCommand(CMD_MCU, 31, OP_SET, &hello, 1, true, 0));
    EXPECT_TRUE(responder->PanelConnected());
    EXPECT_EQ(amp->ReportsRead(), 0u);
    link->CloseHIDDevice(true);
    EXPECT_FALSE(responder->PanelConnected());
    // The goodbye is the last frame out, with subcommand 0x1f (31) and data 00.
    EXPECT_EQ(OutFrame(amp->Capture().Lines().back()), "00 aa 55 04 03 1f bb 00 1f");
    link->CloseHIDDevice(true);   // closing twice is harmless
    // Two writes in total, the hello and one goodbye: the second close wrote nothing.
    EXPECT_EQ(amp->ReportsWritten(), 2u);
}

} // namespace
} // namespace kx
