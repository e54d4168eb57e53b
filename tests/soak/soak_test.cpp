// A long run of the panel against the simulated amplifier with faults
// switched on and off at random: random edits of every control family
// through the main window's widgets, drags on the curve, undo, redo and the
// A/B slots, unplugs, lost, garbled, split, noisy
// and late replies, refused writes, the processor switching off, the user
// reconnecting. Every 20 s the faults stop and the panel must agree with
// the amplifier, or have told the user what did not reach it. Reports
// edits, faults, reconnects and memory over time.
//
// Not part of the test suite: ./build.sh soak [minutes] runs it
// (KX_SOAK_MINUTES, default 1; KX_SOAK_SEED picks the random sequence).
// With KX_SOAK_LOG naming a folder, the diagnostic log of each checkpoint
// interval is kept there when that checkpoint fails.
#include "tests/connection/panel_fixture.h"
#include "tests/support/live_set_agreement.h"
#include "tests/support/wait.h"

#include "curve/curve_edit.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QAbstractSlider>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace kx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Panel;

// Reply time-out given to the panel fixture; fault kind 5 uses twice this value so that replies
// arrive after the time-outs.
constexpr int kReplyMs = 150;
// Count given to a fault field when the fault should apply for the whole of an episode.
constexpr int kAlways = 1 << 30;
// Checkpoints are timed from the end of the previous checkpoint, while samples stay on a fixed 5 s
// grid.
constexpr auto kCheckpointEvery = 20s;
constexpr auto kSampleEvery = 5s;

// Resident and peak resident memory of this process, in KiB.
long StatusKb(const char *field)
{
    // Linux-only: lines look like "VmRSS:   1234 kB", and strtol skips the spaces after the key;
    // returns −1 when the field is missing or the file cannot be read.
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

// Bytes the heap holds for the program (in use, not merely kept by the
// allocator), in KiB: RSS also counts freed memory the allocator keeps.
long HeapInUseKb()
{
    // glibc's mallinfo2: uordblks counts the bytes in allocated chunks and hblkhd the bytes in
    // mmapped blocks; their sum divided by 1024 gives KiB.
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}

double EnvNumber(const char *name, double fallback)
{
    // An unset or empty variable gives the fallback; text that is not a number gives 0.
    const char *v = std::getenv(name);
    return v && *v ? std::strtod(v, nullptr) : fallback;
}

class Soak {
public:
    // Every dialog the panel would show is answered from the seeded generator, so the run never
    // blocks and repeats for the same seed; ask answers 1 in three cases out of four, and the
    // choice questions pick 0 to 2.
    explicit Soak(unsigned seed) : rng_(seed)
    {
        panel_.eq->SetWholeSettleMs(0);
        EqualizerManager::Questions q;
        q.ask = [this](const QString &) { return Pick(0, 3) ? 1 : 0; };
        q.choose = [this](const QString &, const QString &, const QString &) { return Pick(0, 2); };
        q.askThree = [this](const QString &, const std::array<QString, 3> &) { return Pick(0, 2); };
        panel_.eq->SetQuestions(q);
        panel_.eq->SetEqQuestion([this](const QString &) { return Pick(0, 3) ? 1 : 0; });
        panel_.FollowPlugNotices();
        // The fixture's records of the wire and of every message would grow
        // all run long and hide the panel's own memory.
        panel_.amp->Capture().Enable(false);
        // The run starts with no faults and no latency.
        Clean();
        if (const char *folder = std::getenv("KX_SOAK_LOG"); folder && *folder) {
            logFolder_ = folder;
            // Log output goes only to interval.log in the folder, and KeepLogIf rotates that file
            // at each checkpoint.
            diaglog::SetConsoleEcho(false);
            (void)diaglog::Start(logFolder_ + "/interval.log");
        }
    }

    void Run(std::chrono::milliseconds length)
    {
        const auto start = Clock::now(), end = start + length;
        ASSERT_TRUE(panel_.Connect());
        // nextSample starts at start, so the first sample is taken at time zero.
        auto nextCheckpoint = start + kCheckpointEvery, nextSample = start;
        while (Clock::now() < end) {
            const auto now = Clock::now();
            if (now >= nextSample) {
                Sample(now - start);
                nextSample += kSampleEvery;
            }
            if (now >= nextCheckpoint) {
                Checkpoint();
                // Timed from after the checkpoint, so a long wait inside one cannot make the next
                // checkpoint follow at once.
                nextCheckpoint = Clock::now() + kCheckpointEvery;
            }
            if (faultEnds_ && now >= *faultEnds_)
                EndFault();
            // plugBack_ starts at the clock's epoch, so an unplug without a scheduled return is
            // undone on the next iteration.
            if (!panel_.amp->Plugged() && now >= plugBack_)
                panel_.amp->Plug();   // connects by itself
            // About 4 iterations in 100 try to start a fault (StartFault does nothing while an
            // episode runs); every other iteration makes an edit.
            if (Pick(0, 99) < 4)
                StartFault();
            else
                Edit();
            NoteMessages();
            // The predicate never holds, so events are pumped for the full random 2–25 ms.
            Panel::Pump([] { return false; }, std::chrono::milliseconds(Pick(2, 25)));
        }
        Checkpoint();
        Sample(Clock::now() - start);
        Report(Clock::now() - start);
    }

private:
    // Both ends are included: Pick(0, 3) returns 0, 1, 2 or 3.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool Connected() const
    {
        // The panel counts as connected only when the link is up, its queue accepts commands, and
        // no read of the amplifier is running.
        return panel_.eq->Connected() && panel_.eq->Link().QueueEnabled() && !panel_.eq->ReadThreadRunning();
    }
    void Clean()
    {
        // Clean resets every fault to the SimFaults defaults with zero latency and ends the
        // episode; it does not plug the amplifier back in.
        sim::SimFaults f;
        f.readLatencyMs = f.writeLatencyMs = 0;
        panel_.amp->SetFaults(f);
        faultEnds_.reset();
    }

    // --- edits: one of every family the main window offers ---
    void Edit()
    {
        // An edit made in this state never reaches the amplifier, so a difference at the next
        // checkpoint counts as announced.
        if (!Connected())
            unsynced_ = true;   // dropped while not connected, as the panel does
        ++edits_;
        // kind picks one of the 30 cases below; c is an output from 0 to 7 and b a band from 0 to
        // 30.
        const int c = Pick(0, 7), b = Pick(0, 30), kind = Pick(0, 29);
        const QString n = QString::number(c);
        KX_LOG("[soak] edit %d, output %d, band %d\n", kind, c, b);
        switch (kind) {
        case 0: panel_.Type("edit_main_volume", QString::number(Pick(-60, 6))); break;
        case 1: panel_.Click("main_mute"); break;
        case 2: panel_.Type("edit_acc", QString::number(Pick(0, 10))); break;
        case 3: panel_.Click(QString::fromLatin1(
                    std::array{"btn_amp_onoff", "btn_rem_out1_onoff", "btn_rem_out2_onoff", "btn_2ohm_spk"}[size_t(Pick(0, 3))]));
            break;
        // The gain goes in 0.5 dB steps from 0 down to −60: Pick = 7 gives "-3.5".
        case 4: panel_.Type("edit_ch_volume_" + n, QString::number(-Pick(0, 120) / 2.0, 'f', 1)); break;
        case 5: panel_.Key("edit_ch_volume_" + n, Pick(0, 1) ? Qt::Key_Up : Qt::Key_Down); break;
        case 6: panel_.Click("ch_mute_" + n); break;
        case 7: panel_.Click("ch_phase_" + n); break;
        // Delays from 0.00 to 15.00 ms in 0.01 steps.
        case 8: panel_.Type("edit_ch_delay_" + n, QString::number(Pick(0, 1500) / 100.0, 'f', 2)); break;
        case 9: panel_.Click("ch_synchronize_" + n); break;
        case 10: panel_.Click("ch_output_btn_" + n); break;   // another output becomes the current one
        case 11: panel_.Type(Pick(0, 1) ? "hp_freq" : "lp_freq", QString::number(Pick(20, 20000))); break;
        case 12: panel_.PickItem(Pick(0, 1) ? "hp_type" : "lp_type", Pick(0, 2)); break;
        case 13: panel_.PickItem(Pick(0, 1) ? "hp_slop" : "lp_slop", Pick(0, 7)); break;
        // Gains from −12.0 to +12.0 in 0.1 steps.
        case 14: panel_.Type("eq_gain_" + QString::number(b), QString::number(Pick(-120, 120) / 10.0, 'f', 1)); break;
        case 15: panel_.Type("eq_freq_" + QString::number(b), QString::number(Pick(20, 20000))); break;
        case 16: panel_.Type("eq_q_" + QString::number(b), QString::number(Pick(50, 900) / 100.0, 'f', 2)); break;
        case 17: panel_.Key("eq_gain_" + QString::number(b), Pick(0, 1) ? Qt::Key_Up : Qt::Key_Down); break;
        case 18: panel_.Click("pt_enable_" + QString::number(b)); break;
        case 19: panel_.Click(Pick(0, 1) ? "btn_bypass" : "btn_reset_eq"); break;
        case 20: panel_.PickItem("btn_input_source", Pick(0, 8)); break;
        case 21: panel_.Click(QStringLiteral("option_ch_in%1_%2").arg(Pick(0, 3)).arg(c)); break;
        case 22: panel_.Click(Pick(0, 1) ? "btn_link_output" : "btn_lock_output"); break;
        case 23: panel_.Click("ch_bridge_" + QString::number(Pick(0, 3))); break;
        case 24: {
            static const char *const kRoles[] = {
                "output_menu_front_left_high_freq", "output_menu_front_right_high_freq", "output_menu_front_left_low_freq",
                "output_menu_front_right_low_freq", "output_menu_rear_left_all_freq", "output_menu_rear_right_all_freq",
                "output_menu_center_high_freq", "output_menu_subwoof_left", "output_menu_subwoof_right", "output_item_empty"};
            // The role is set through the equalizer directly, not through the menu widget; the
            // last entry, output_item_empty, clears the role.
            panel_.eq->SetOutputValue(c, kRoles[Pick(0, 9)]);
            break;
        }
        case 25: panel_.eq->Undo(); break;
        case 26: panel_.eq->Redo(); break;
        case 27: panel_.eq->StoreTuning(Pick(0, 1)); break;
        case 28: panel_.eq->RecallTuning(Pick(0, 1)); break;
        case 29: {   // a point or a filter handle dragged on the curve of the current output
            const ParameterSet &live = panel_.eq->Live();
            const int current = live.currOutChannel, bands = live.BandCount(current);
            CurveEdit e;
            const int handle = Pick(0, 2);
            // Handle 0 moves band b % bands to a new frequency and gain and keeps its other
            // fields; when the output has no bands, handle 0 falls through to the else branch and
            // moves the low-pass handle.
            if (handle == 0 && bands > 0) {
                e.band = b % bands;
                e.point = live.Bands(current)[size_t(e.band)];
                e.point.freq = Pick(20, 20000);
                e.point.eqGain = float(Pick(-120, 120)) / 10.0f;
            } else {
                e.kind = handle == 1 ? CurvePointKind::HighPass : CurvePointKind::LowPass;
                e.hz = Pick(20, 20000);
            }
            panel_.eq->EqualizerCallback(e);
            break;
        }
        }
    }

    // --- faults ---
    void StartFault()
    {
        // Only one fault episode runs at a time.
        if (faultEnds_)
            return;
        ++faults_;
        // Starts from the current faults, which Clean has reset, so only the fields set below
        // change.
        sim::SimFaults f = panel_.amp->Faults();
        f.faultEvery = Pick(2, 12);
        // Sets when the episode ends; Run calls EndFault once that time has passed.
        auto lasting = [&](int ms) { faultEnds_ = Clock::now() + std::chrono::milliseconds(ms); };
        const int kind = Pick(0, 10);
        KX_LOG("[soak] fault %d, every %d\n", kind, f.faultEvery);
        switch (kind) {
        case 0: f.dropReplies = kAlways; lasting(Pick(1000, 6000)); ++kinds_[0]; break;
        case 1: f.corruptChecksums = kAlways; lasting(Pick(1000, 6000)); ++kinds_[1]; break;
        case 2: f.splitReplies = kAlways; lasting(Pick(1000, 6000)); ++kinds_[2]; break;
        case 3: f.noiseBytes = Pick(1, 70); lasting(Pick(1000, 6000)); ++kinds_[3]; break;
        case 4: f.readLatencyMs = Pick(10, 100); lasting(Pick(1000, 4000)); ++kinds_[4]; break;     // slow, in time
        case 5: f.readLatencyMs = 2 * kReplyMs; lasting(Pick(500, 2000)); ++kinds_[5]; break;     // slower than the time-outs
        case 6: f.shortWrites = Pick(1, 3); lasting(1000); ++kinds_[6]; break;
        case 7:
            f.unplugAfterWrites = Pick(0, 30);
            // Run plugs the amplifier back in once this time has passed.
            plugBack_ = Clock::now() + std::chrono::milliseconds(Pick(300, 2000));
            lasting(3000);
            ++kinds_[7];
            break;
        case 8:
            f.splitReplies = kAlways;
            f.faultEvery = 0;
            f.unplugAfterReads = 2 * Pick(0, 20) + 1;   // half way through a reply
            plugBack_ = Clock::now() + std::chrono::milliseconds(Pick(300, 2000));
            lasting(3000);
            ++kinds_[8];
            break;
        case 9: f.dspOffReports = 1; lasting(500); ++kinds_[9]; break;
        // The user reconnect neither changes the faults nor sets an end time, so another episode
        // can start on the next iteration; with the link open the first click disconnects, and
        // with it closed the single click connects.
        case 10:
            ++kinds_[10];
            // The user disconnects and connects again.
            if (panel_.eq->Link().IsOpen())
                panel_.Click("btnConnect");
            panel_.Click("btnConnect");
            return;
        }
        panel_.amp->SetFaults(f);
    }
    void EndFault()
    {
        // Read before Clean; Clean does not change the plug state.
        const bool plugged = panel_.amp->Plugged();
        Clean();
        // When the amplifier is unplugged, the reconnect happens in Run when it is plugged back
        // in, not here.
        if (plugged && !panel_.eq->Link().IsOpen() && !panel_.eq->ReadThreadRunning())
            panel_.Click("btnConnect");   // the user connects again after a failure
    }

    // Counts the boxes; one naming settings means they are known lost.
    void NoteMessages()
    {
        // The message boxes the window collected are counted by the first line of their translated
        // text and then cleared, so each one is counted once.
        auto &tips = panel_.wnd->tips;
        for (const QString &tip : tips) {
            ++messages_[Tr(tip).section(QLatin1Char('\n'), 0, 0).toStdString()];
            if (Tr(tip).startsWith(Tr(QStringLiteral("${edit_not_sent_tips}"))))
                unsynced_ = true;
        }
        tips.clear();
        if (!Connected())
            unsynced_ = true;
    }

    // Faults off, the link quiet: the panel agrees with the amplifier, or
    // the difference was announced (edits the user was told of, or made
    // while not connected), and then reading the amplifier again settles it.
    void Checkpoint()
    {
        ++checkpoints_;
        KX_LOG("[soak] checkpoint %d\n", checkpoints_);
        // Recorded so that KeepLogIf can tell whether this checkpoint added failures.
        const int failuresBefore = Failures();
        Clean();
        if (!panel_.amp->Plugged())
            panel_.amp->Plug();
        // When the reads or the scene work do not end within 30 s, the checkpoint returns without
        // comparing, and unsynced_ and the log stay as they are.
        if (!test::WaitFor([&] { return !panel_.eq->ReadThreadRunning() && !panel_.eq->SceneWorkRunning(); },
                           "the reads to end", 30s))
            return;
        NoteMessages();
        if (!Connected())
            Reconnect();
        std::vector<std::string> diff = Differences();
        NoteMessages();
        // A difference that the user was never told about is recorded as a silent loss.
        if (!diff.empty() && !unsynced_) {
            ++silentLosses_;
            ADD_FAILURE() << "checkpoint " << checkpoints_ << ": settings lost without a word. " << test::Listed(diff);
        }
        // After any difference, the panel reconnects and reads the amplifier again, and after that
        // the two must agree.
        if (!diff.empty()) {
            ++resyncs_;
            Reconnect();
            diff = Differences();
            EXPECT_TRUE(diff.empty()) << "checkpoint " << checkpoints_ << ", read again: " << test::Listed(diff);
        }
        NoteMessages();
        // Starts the next interval with nothing announced.
        unsynced_ = false;
        KeepLogIf(Failures() > failuresBefore);
    }
    static int Failures()
    {
        // gtest records a result only for failed (or skipped) assertions, so a rise in this count
        // means that a checkpoint failed.
        const ::testing::TestResult *r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        return r->total_part_count();
    }
    // The log of the interval that just ended, kept when it failed.
    void KeepLogIf(bool failed)
    {
        // Nothing happens without KX_SOAK_LOG; otherwise the log is closed, renamed to
        // checkpoint-N.log when the checkpoint failed, and a new interval.log is started either
        // way.
        if (logFolder_.empty())
            return;
        const std::string current = logFolder_ + "/interval.log";
        diaglog::Close();
        if (failed) {
            const std::string kept = logFolder_ + "/checkpoint-" + std::to_string(checkpoints_) + ".log";
            std::rename(current.c_str(), kept.c_str());
            std::printf("[soak] log of checkpoint %d: %s\n", checkpoints_, kept.c_str());
        }
        (void)diaglog::Start(current);
    }
    void Reconnect()
    {
        // Closes an open link first, so that Connect starts a fresh connection and a full read.
        if (panel_.eq->Link().IsOpen())
            panel_.Click("btnConnect");
        EXPECT_TRUE(panel_.Connect());
        EXPECT_TRUE(test::WaitFor([&] { return Connected(); }, "the connection", 30s));
    }
    std::vector<std::string> Differences()
    {
        test::AgreementOptions options;
        options.names = &panel_.eq->SceneNames();
        std::vector<std::string> diff;
        // Pumps events for up to 3 s until the live set matches the amplifier, scene names
        // included, and nothing is left queued; the last list is returned, and it is empty only
        // when they matched.
        Panel::Pump(
            [&] {
                diff = test::LiveSetDifferences(panel_.eq->Live(), panel_.responder->Snapshot(), options);
                return diff.empty() && panel_.eq->Link().QueuedCount() == 0;
            },
            3s);
        return diff;
    }

    // --- figures ---
    void Sample(Clock::duration at)
    {
        // Read-done messages are added to the count and then cleared, so each connection is
        // counted once.
        connections_ += panel_.wnd->Count(WM_READ_DONE);
        panel_.wnd->messages.clear();
        const long rss = StatusKb("VmRSS");
        samples_.push_back({std::chrono::duration<double>(at).count(), rss});
        heap_.push_back(HeapInUseKb());
        const int minute = int(std::chrono::duration_cast<std::chrono::minutes>(at).count());
        // Prints one line per whole minute; lastMinute_ starts at −1, so the sample at time zero
        // prints.
        if (minute != lastMinute_) {
            lastMinute_ = minute;
            std::printf("[soak] %3d min  edits %6ld  faults %5ld  connections %4d  rss %6.1f MiB  heap in use %6.1f MiB\n",
                        minute, edits_, faults_, connections_, rss / 1024.0, heap_.back() / 1024.0);
            std::fflush(stdout);
        }
    }
    void Report(Clock::duration length)
    {
        const double minutes = std::chrono::duration<double>(length).count() / 60;
        const int connections = connections_;
        std::printf("[soak] %.1f min, seed %u\n", minutes, seed_);
        std::printf("[soak] edits %ld, fault episodes %ld (dropped %d, garbled %d, split %d, noisy %d, slow %d, "
                    "late %d, short writes %d, unplug mid-exchange %d, unplug mid-reply %d, processor off %d, "
                    "user reconnect %d)\n",
                    edits_, faults_, kinds_[0], kinds_[1], kinds_[2], kinds_[3], kinds_[4], kinds_[5], kinds_[6],
                    kinds_[7], kinds_[8], kinds_[9], kinds_[10]);
        std::printf("[soak] connections %d (reconnects %d), checkpoints %d, read again to settle %d, "
                    "settings lost without a word %d\n",
                    connections, connections - 1, checkpoints_, resyncs_, silentLosses_);
        for (const auto &[text, count] : messages_)
            std::printf("[soak] message x%d: %s\n", count, text.c_str());
        // Memory once start-up is over (after the first minute), then the
        // highest sample of each half of the rest: flat when they match.
        std::vector<long> settled, settledHeap;
        // Keeps the samples taken at 60 s or later; heap_ is filled with the same index as
        // samples_.
        for (size_t i = 0; i < samples_.size(); ++i)
            if (samples_[i].first >= 60) {
                settled.push_back(samples_[i].second);
                settledHeap.push_back(heap_[i]);
            }
        const long peak = StatusKb("VmHWM");
        std::printf("[soak] rss at the end %.1f MiB, peak %.1f MiB (VmHWM)\n", samples_.back().second / 1024.0,
                    peak / 1024.0);
        // Needs at least four settled samples, which a one-minute run hardly gives; with 10
        // samples, the first 5 are compared with the last 5.
        if (settled.size() >= 4) {
            const auto half = settled.begin() + long(settled.size() / 2);
            std::printf("[soak] rss after 1 min %.1f MiB; highest in the first half of the rest %.1f MiB, "
                        "in the second half %.1f MiB (%zu samples, every %lld s)\n",
                        settled.front() / 1024.0, *std::max_element(settled.begin(), half) / 1024.0,
                        *std::max_element(half, settled.end()) / 1024.0, settled.size(),
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kSampleEvery).count()));
            const auto heapHalf = settledHeap.begin() + long(settledHeap.size() / 2);
            std::printf("[soak] heap in use after 1 min %.1f MiB; highest in the first half %.1f MiB, in the second "
                        "half %.1f MiB, at the end %.1f MiB\n",
                        settledHeap.front() / 1024.0, *std::max_element(settledHeap.begin(), heapHalf) / 1024.0,
                        *std::max_element(heapHalf, settledHeap.end()) / 1024.0, settledHeap.back() / 1024.0);
        }
        std::fflush(stdout);
    }

public:
    // Set by the test so that the report can print it and the same run can be repeated.
    unsigned seed_ = 0;

private:
    Panel panel_{{}, kReplyMs};
    std::mt19937 rng_;
    // Empty while no fault episode is running.
    std::optional<Clock::time_point> faultEnds_;
    Clock::time_point plugBack_{};
    // Set when the user was told of a lost edit, or an edit was made while not connected, so that
    // a difference at the next checkpoint does not count as a silent loss.
    bool unsynced_ = false;
    long edits_ = 0, faults_ = 0;
    // One counter per fault kind, indexed by the case number in StartFault.
    std::array<int, 11> kinds_{};
    int checkpoints_ = 0, resyncs_ = 0, silentLosses_ = 0, lastMinute_ = -1, connections_ = 0;
    std::map<std::string, int> messages_;
    // Pairs of seconds since the start and RSS in KiB.
    std::vector<std::pair<double, long>> samples_;
    std::vector<long> heap_;
    std::string logFolder_;
};

TEST(Soak, RandomEditsAgainstAFaultyAmplifier)
{
    const double minutes = EnvNumber("KX_SOAK_MINUTES", 1);
    // The seed is random between 0 and 99999 unless KX_SOAK_SEED gives one; the report prints it
    // so the run can be repeated.
    const auto seed = unsigned(EnvNumber("KX_SOAK_SEED", double(std::random_device{}() % 100000)));
    Soak soak(seed);
    soak.seed_ = seed;
    // Minutes become milliseconds: 1.5 gives 90000.
    soak.Run(std::chrono::milliseconds(long(minutes * 60000)));
}

} // namespace
} // namespace kx
