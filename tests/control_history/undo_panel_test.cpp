// Undo, redo and the A/B slots against the simulated amplifier, through the
// controller and the main window's layout: the model comes back, the
// amplifier holds again what it held, and it got the commands a direct edit
// back to the old value sends.
#include "tests/connection/panel_fixture.h"

#include "control/edits/band_edits.h"
#include "control/edits/bridge_edits.h"
#include "control/edits/channel_edits.h"
#include "control/edits/crossover_edits.h"
#include "control/edits/edit_group.h"
#include "control/edits/input_edits.h"
#include "control/edits/link_edits.h"
#include "control/edits/role_edits.h"
#include "control/edits/set_commands.h"
#include "control/history/tuning.h"
#include "curve/equalizer_widget.h"
#include "profiles/profile_files.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kx::test {
namespace {

using edits::EditResult;
using edits::WireFormat;
constexpr DelayUnit kMs = DelayUnit::Ms;

// Converts decibels to whole tenths, rounding to nearest: -6.5 dB gives -65. The gain families
// pass their value to SetOutputGain in this unit, so the way back can hand over the old gain the
// same way as the edit hands over -65.
int Tenths(float db) { return int(std::lround(db * 10.0f)); }

// What the panel writes, taken once every queued command has been answered
// (the worker exchanges one command per report it writes).
class WireLog {
public:
    // Marks the start at construction, so the first Take counts only commands written after the
    // log exists.
    explicit WireLog(Panel &p) : p_(p) { Restart(); }
    // Waits until the link's queue is empty and the worker has made, since the mark, as many
    // exchanges as there are reports in the sent list. Only then has every written report had its
    // answer. It then returns those reports and starts a new count. If the wait runs out, the
    // EXPECT fails but what was sent so far is still returned.
    std::vector<std::string> Take()
    {
        DeviceLink &link = p_.eq->Link();
        EXPECT_TRUE(Panel::Pump(
            [&] { return link.QueuedCount() == 0 && link.WorkerExchanges() - mark_ == p_.Sent().size(); }));
        // Copied before Restart, which clears the panel's list.
        std::vector<std::string> sent = p_.Sent();
        Restart();
        return sent;
    }

private:
    // Clears the sent list and remembers the worker's exchange counter. The next Take then
    // compares the list's size against exchanges made after this point only.
    void Restart()
    {
        p_.ClearSent();
        mark_ = p_.eq->Link().WorkerExchanges();
    }
    Panel &p_;
    // Worker exchange count at the last Restart; the constructor sets it, so the initial zero is
    // never compared.
    uint64_t mark_ = 0;
};

// Taken by value and sorted, so two command lists compare as multisets. An undo may send the same
// commands as a direct edit back, but in another order.
std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Where two long texts part, for a readable failure.
std::string Around(const std::string &a, const std::string &b)
{
    // Index of the first differing character. It stops at the shorter text's end, so it never
    // exceeds either size and the substr calls below cannot throw.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Starts up to 80 characters before the difference and shows 160: a difference at 300 shows
    // characters 220 to 379 of each text; one at 50 shows them from 0.
    const size_t from = i > 80 ? i - 80 : 0;
    return "\n  was: ..." + a.substr(from, 160) + "\n  now: ..." + b.substr(from, 160);
}

// The amplifier's whole state as one JSON text, so the state before an edit and after its undo
// compare as plain strings.
std::string Amplifier(const Panel &p) { return p.responder->Snapshot().ToJson(); }

// Builds the band on the given output with its frequency and Q kept and only the gain changed. The
// result is whatever LimitEditedBand returns for that gain, so it may differ from the value asked
// for.
EqBand WithGain(const ParameterSet &s, int output, int band, float db)
{
    const EqBand &b = s.Bands(output)[size_t(band)];
    return edits::LimitEditedBand(s, output, band, b.freq, b.eqFactor, db);
}

using Edit = std::function<EditResult(ParameterSet &, const WireFormat &)>;
using EditBack = std::function<EditResult(ParameterSet &, const WireFormat &, const ParameterSet &old)>;

// Writes a level into the input mix table for the current source, row and output. It returns a
// result carrying one mix-trim command and marking the routing view. The level travels as a single
// byte, so values outside 0 to 255 wrap.
EditResult CrossingLevel(ParameterSet &s, int row, int output, int level)
{
    s.inputMixVolume[size_t(s.source)][size_t(row)][size_t(output)] = level;
    const uint8_t v = uint8_t(level);
    EditResult r;
    // The command carries the source and row, then the output twice, then the one-byte level.
    r.Send(cmd::DSP_INPUT_MIX_CH_TRIM(0, uint8_t(s.source), uint8_t(row), uint8_t(output), uint8_t(output), {&v, 1}));
    r.MarkGlobal(edits::View::Routing);
    return r;
}

// SelectSource changes the set first. The switch command is built afterwards from the changed set,
// so it names the new source.
EditResult Source(ParameterSet &s, int source)
{
    EditResult r = edits::SelectSource(s, source);
    r.Send(edits::SourceSwitchCommand(s));
    return r;
}

struct Family {
    const char *name;
    // Label used in the failure trace.
    Edit before;  // brings the set to where the edit starts; may be empty
    Edit edit;
    // The same edit back to the old value; empty where no edit puts back
    // everything the first one changed (a copy, a reset).
    EditBack back;
};

// Each family runs on a newly connected panel. Its "before" is applied and its commands drained
// before the old state is taken, so that change is part of what the undo has to bring back.
const Family kFamilies[] = {
    {"band",
     {},
     [](ParameterSet &s, const WireFormat &) {
         return edits::EditBand(s, 5, WithGain(s, 0, 5, 4.0f), edits::BandEditFrom::Row);
     },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &old) {
         return edits::EditBand(s, 5, old.Bands(0)[5], edits::BandEditFrom::Row);
     }},
    {"band switched off",
     [](ParameterSet &s, const WireFormat &) {
         // Gives band 3 a +3 dB gain first, so the edit starts from a band that is not flat.
         return edits::EditBand(s, 3, WithGain(s, 0, 3, 3.0f), edits::BandEditFrom::Row);
     },
     [](ParameterSet &s, const WireFormat &) { return edits::ToggleBand(s, 3); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &) { return edits::ToggleBand(s, 3); }},
    {"EQ bypass",
     [](ParameterSet &s, const WireFormat &) {
         return edits::EditBand(s, 3, WithGain(s, 0, 3, 3.0f), edits::BandEditFrom::Row);
     },
     [](ParameterSet &s, const WireFormat &) { return edits::SetOutputBypass(s, edits::BypassQuestion::Bypass); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &) {
         return edits::SetOutputBypass(s, edits::BypassQuestion::Restore);
     }},
    {"high-pass frequency",
     {},
     [](ParameterSet &s, const WireFormat &) { return edits::SetFilterFrequency(s, true, 250); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &old) {
         return edits::SetFilterFrequency(s, true, old.channels[0].crossover.hp.fs());
     }},
    {"low-pass slope",
     {},
     [](ParameterSet &s, const WireFormat &) { return edits::SetFilterSlope(s, false, 4); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &old) {
         return edits::SetFilterSlope(s, false, old.channels[0].crossover.lp.slope());
     }},
    {"high-pass type",
     {},
     [](ParameterSet &s, const WireFormat &) {
         // Picks type 3 if the current type is 2, else 2, so the edit always changes the type
         // whatever the connection read.
         return edits::SetFilterType(s, true, s.channels[0].crossover.hp.type() == 2 ? 3 : 2);
     },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &old) {
         return edits::SetFilterType(s, true, old.channels[0].crossover.hp.type());
     }},
    {"gain",
     {},
     [](ParameterSet &s, const WireFormat &w) { return edits::SetOutputGain(s, w, 3, -65, {}); },
     [](ParameterSet &s, const WireFormat &w, const ParameterSet &old) {
         return edits::SetOutputGain(s, w, 3, Tenths(old.channels[3].gain), {});
     }},
    {"gain of the subwoofer pair",
     {},
     [](ParameterSet &s, const WireFormat &w) { return edits::SetOutputGain(s, w, 6, -40, {}); },
     [](ParameterSet &s, const WireFormat &w, const ParameterSet &old) {
         return edits::SetOutputGain(s, w, 6, Tenths(old.channels[6].gain), {});
     }},
    {"mute",
     {},
     [](ParameterSet &s, const WireFormat &) { return edits::ClickOutputMute(s, 2, true); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &) { return edits::ClickOutputMute(s, 2, false); }},
    {"phase",
     {},
     [](ParameterSet &s, const WireFormat &) { return edits::ClickOutputPhase(s, 5, true); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &) { return edits::ClickOutputPhase(s, 5, false); }},
    {"delay",
     {},
     [](ParameterSet &s, const WireFormat &) { return edits::SetOutputDelay(s, 4, 2.5f, kMs, true); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &old) {
         return edits::SetOutputDelay(s, 4, old.channels[4].delay, kMs, true);
     }},
    {"speaker role", [](ParameterSet &s, const WireFormat &w) { return edits::SetOutputValue(s, w, 5, 20); },
     [](ParameterSet &s, const WireFormat &w) { return edits::SetOutputValue(s, w, 5, 19); },
     [](ParameterSet &s, const WireFormat &w, const ParameterSet &) { return edits::SetOutputValue(s, w, 5, 20); }},
    {"routing",
     {},
     [](ParameterSet &s, const WireFormat &w) { return edits::SetInputRoute(s, w, 1, 0, true); },
     [](ParameterSet &s, const WireFormat &w, const ParameterSet &) {
         return edits::SetInputRoute(s, w, 1, 0, false);
     }},
    {"source",
     {},
     [](ParameterSet &s, const WireFormat &) { return Source(s, 3); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &old) { return Source(s, old.source); }},
    {"crossing level",
     {},
     [](ParameterSet &s, const WireFormat &) { return CrossingLevel(s, 0, 2, 60); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &old) {
         // Reads the old level at the old set's source, the same cell CrossingLevel wrote under
         // the new source.
         return CrossingLevel(s, 0, 2, old.inputMixVolume[size_t(old.source)][0][2]);
     }},
    {"lock",
     {},
     [](ParameterSet &s, const WireFormat &) { return edits::SetOutputLock(s, true); },
     [](ParameterSet &s, const WireFormat &, const ParameterSet &) { return edits::SetOutputLock(s, false); }},
    {"link",
     {},
     [](ParameterSet &s, const WireFormat &w) { return edits::LinkOn(s, w, edits::LinkCopy::LeftToRight, kMs); },
     {}},
    {"bridge",
     {},
     [](ParameterSet &s, const WireFormat &w) {
         EditResult r = edits::SetOutputBridge(s, w, 1, true, kMs, true);
         // The bridge flags command is appended to the result, so the undo is checked against both
         // commands.
         r.Send(edits::BridgeFlagsCommand(s));
         return r;
     },
     {}},
    {"output reset",
     {},
     [](ParameterSet &s, const WireFormat &w) {
         return edits::ResetOutputs(s, w, edits::ResetRoles::Empty, kMs, {true, true, true, true});
     },
     {}},
    {"EQ reset",
     [](ParameterSet &s, const WireFormat &) {
         return edits::EditBand(s, 3, WithGain(s, 0, 3, 3.0f), edits::BandEditFrom::Row);
     },
     [](ParameterSet &s, const WireFormat &) { return edits::ResetOutputEq(s); },
     {}},
};

// For each family: it connects and applies "before". It records the model and the amplifier's
// JSON, then applies the edit. Undo must then send something and bring both back. Where a way back
// exists, it redoes the edit and applies the direct edit back. That edit must send the same
// commands as the undo, in any order.
TEST(UndoOnTheAmplifier, EveryKindOfEditComesBackAsADirectEditBackWouldBringIt)
{
    for (const Family &f : kFamilies) {
        SCOPED_TRACE(f.name);
        // A new panel per family, so no family inherits history or amplifier state from the one
        // before.
        Panel p;
        ASSERT_TRUE(p.Connect());
        WireLog log(p);
        EqualizerManager &eq = *p.eq;
        const WireFormat wire = eq.Wire();
        if (f.before)
            eq.Apply(f.before(eq.Live(), wire));
        (void)log.Take();
        const ParameterSet old = eq.Live();
        const std::string held = Amplifier(p);

        eq.Apply(f.edit(eq.Live(), wire));
        (void)log.Take();
        // An edit that changed nothing would make the checks after the undo pass trivially.
        ASSERT_TRUE(history::TuningDiffers(old, eq.Live()));
        ASSERT_TRUE(eq.Undo());
        const std::vector<std::string> undone = log.Take();
        EXPECT_FALSE(undone.empty());
        EXPECT_FALSE(history::TuningDiffers(old, eq.Live()));
        const std::string now = Amplifier(p);
        EXPECT_TRUE(now == held) << Around(held, now);

        if (!f.back)
            continue;
        // Redo restores the edited state, so the edit back starts from the same state the undo
        // started from.
        ASSERT_TRUE(eq.Redo());
        (void)log.Take();
        eq.Apply(f.back(eq.Live(), wire, old));
        EXPECT_EQ(Sorted(undone), Sorted(log.Take()));
    }
}

// Links output 0 onto output 1 and gives band 7 of output 0 a gain of -5 dB, which the partner
// also gets. Undo must restore band 7 on both outputs. It must send a band command for each, built
// from the restored model. Both outputs on the amplifier must again hold the old gain.
TEST(UndoOnTheAmplifier, ABandEditOnALinkedOutputComesBackOnBothOutputs)
{
    Panel p;
    ASSERT_TRUE(p.Connect());
    WireLog log(p);
    EqualizerManager &eq = *p.eq;
    eq.Apply(edits::LinkOn(eq.Live(), eq.Wire(), edits::LinkCopy::LeftToRight, kMs));
    ASSERT_EQ(edits::PartnerOf(eq.Live(), 0), 1);
    (void)log.Take();
    const EqBand old0 = eq.Live().Bands(0)[7], old1 = eq.Live().Bands(1)[7];

    eq.Apply(edits::EditBand(eq.Live(), 7, WithGain(eq.Live(), 0, 7, -5.0f), edits::BandEditFrom::Row));
    (void)log.Take();
    ASSERT_EQ(eq.Live().Bands(1)[7].eqGain, -5.0f);
    ASSERT_TRUE(eq.Undo());
    const std::vector<std::string> undone = log.Take();
    EXPECT_EQ(eq.Live().Bands(0)[7], old0);
    EXPECT_EQ(eq.Live().Bands(1)[7], old1);
    // BandCommand is built from the model after the undo, so each expected command carries the
    // restored band.
    for (int output : {0, 1})
        EXPECT_NE(std::find(undone.begin(), undone.end(), ReportHex(edits::BandCommand(eq.Live(), output, 7))),
                  undone.end())
            << "output " << output;
    const sim::SceneSettings amp = p.responder->Snapshot().scenes[0];
    EXPECT_EQ(amp.outputs[0].bands[7].gain10, amp.outputs[1].bands[7].gain10);
    // The amplifier stores the gain in tenths offset by 18 dB: an old gain of 0 dB is 180, and -5
    // dB would be 130.
    EXPECT_EQ(amp.outputs[1].bands[7].gain10, uint16_t(std::lround((old1.eqGain + 18.0f) * 10.0f)));
}

// Sends the given number of wheel events at the widget's centre. Each has a vertical angle delta
// of -120, one notch downward. Events are processed after each one, so every notch is handled
// before the next arrives.
void Wheel(QWidget *w, int notches)
{
    const QPoint at(w->width() / 2, w->height() / 2);
    for (int i = 0; i < notches; ++i) {
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        QCoreApplication::processEvents();
    }
}

// A 200-move drag of one band point and then ten wheel notches on one gain field must give exactly
// two undo steps. Two undos bring everything back, and a third has nothing left.
TEST(UndoOnTheAmplifier, AContinuousGestureIsOneStep)
{
    Panel p;
    ASSERT_TRUE(p.Connect());
    EqualizerManager &eq = *p.eq;
    const ParameterSet old = eq.Live();

    // 200 moves of one band point on the curve.
    auto *curve = qobject_cast<UIEqualizer *>(p.W("equalizer"));
    ASSERT_NE(curve, nullptr);
    const PixelPoint band = curve->BandPoint(17);
    QTest::mousePress(curve, Qt::LeftButton, {}, QPoint(band.x, band.y));
    for (int move = 1; move <= 200; ++move)
        QTest::mouseMove(curve, QPoint(band.x, band.y - move % 60));
    QTest::mouseRelease(curve, Qt::LeftButton, {}, QPoint(band.x, band.y - 40));
    QCoreApplication::processEvents();
    // The drag must have changed the gain, or the step count below would prove nothing.
    ASSERT_NE(eq.Live().Bands(0)[17].eqGain, old.Bands(0)[17].eqGain);
    EXPECT_EQ(eq.History().UndoSteps(), 1u);

    // Ten wheel turns over one gain edit.
    Wheel(p.W("edit_ch_volume_3"), 10);
    ASSERT_NE(eq.Live().channels[3].gain, old.channels[3].gain);
    EXPECT_EQ(eq.History().UndoSteps(), 2u);

    ASSERT_TRUE(eq.Undo());
    EXPECT_EQ(eq.Live().channels[3].gain, old.channels[3].gain);
    ASSERT_TRUE(eq.Undo());
    EXPECT_FALSE(history::TuningDiffers(old, eq.Live()));
    EXPECT_FALSE(eq.Undo());
}

// Output 0's bands are changed in the live set and one band command per band is added to a single
// result. Gains are -0.5 × (band % 7): band 3 gets -1.5 dB, band 6 gets -3.0 dB and band 7 is back
// at 0. One Apply of that result must be one undo step that restores every band.
TEST(UndoOnTheAmplifier, OneApplyIsOneStepHoweverManyBandsItCarries)
{
    Panel p;
    ASSERT_TRUE(p.Connect());
    EqualizerManager &eq = *p.eq;
    const ParameterSet old = eq.Live();
    // As a whole equaliser computed at once arrives: every band in one result.
    EditResult r;
    for (int band = 0; band < kMaxBands; ++band) {
        eq.Live().bands[0][size_t(band)].eqGain = -0.5f * float(band % 7);
        r.Send(edits::BandCommand(eq.Live(), 0, band));
        r.Mark(0, edits::View::Bands);
    }
    eq.Apply(r);
    EXPECT_EQ(eq.History().UndoSteps(), 1u);
    ASSERT_TRUE(eq.Undo());
    EXPECT_EQ(eq.Live().bands[0], old.bands[0]);
}

// After a typed gain of -7.5 dB, Ctrl+Z and Ctrl+Shift+Z sent while the line edit has focus must
// undo and redo the model's gain.
TEST(UndoOnTheAmplifier, TheKeysReachTheHistoryEvenFromALineEdit)
{
    Panel p;
    ASSERT_TRUE(p.Connect());
    EqualizerManager &eq = *p.eq;
    const float old = eq.Live().channels[2].gain;
    p.Type("edit_ch_volume_2", "-7.5");
    ASSERT_EQ(eq.Live().channels[2].gain, -7.5f);
    QWidget *edit = p.W("edit_ch_volume_2");
    edit->activateWindow();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(eq.Live().channels[2].gain, old);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(eq.Live().channels[2].gain, -7.5f);
}

// A gain edit of -3 dB comes first. A profile differing in two values is then saved and opened
// against a slowed amplifier. While the transfer runs, the file's gain already shows and undo is
// refused. Afterwards the history holds only the profile's step, and undoing it returns to the set
// that includes the -3 dB edit.
TEST(UndoOnTheAmplifier, AProfileIsOneStepThatWaitsForItsTransfer)
{
    Panel p;
    ASSERT_TRUE(p.Connect());
    EqualizerManager &eq = *p.eq;
    eq.Apply(edits::SetOutputGain(eq.Live(), eq.Wire(), 3, -30, {}));
    const ParameterSet old = eq.Live();
    ParameterSet file = old;
    file.channels[3].gain = -12.0f;
    file.bands[4][6].eqGain = 2.5f;
    QTemporaryDir dir;
    const std::string path = dir.filePath("tuning.spf").toStdString();
    // The error callback ignores its message; the return value alone is checked.
    ASSERT_TRUE(profiles::SaveSceneProfile(path, file, [](const char *) {}));

    sim::SimFaults slow;  // the transfer's few hundred commands then take a second or more
    // 2 ms on every read and write keeps the transfer running long enough for the checks made
    // while it is busy.
    slow.writeLatencyMs = slow.readLatencyMs = 2;
    p.amp->SetFaults(slow);
    eq.OpenProfileFile(path);
    ASSERT_TRUE(Panel::Pump([&] { return eq.SceneWorkRunning(); }));
    EXPECT_FALSE(eq.Undo());
    EXPECT_EQ(eq.Live().channels[3].gain, -12.0f);
    ASSERT_TRUE(Panel::Pump([&] { return !eq.SceneWorkRunning(); }, std::chrono::seconds(30)));

    EXPECT_EQ(eq.History().UndoSteps(), 1u);  // the gain edit before the file is gone
    ASSERT_TRUE(eq.Undo());
    EXPECT_FALSE(history::TuningDiffers(old, eq.Live()));
    EXPECT_FALSE(eq.Undo());
}

// Tuning A is stored after a +1 dB edit on band 2, and tuning B after a further -3 dB edit on band
// 9. Switching between them sends only band 9's command. The switch report and the status text
// count one command. Each switch is an undo step.
TEST(TuningSlots, SwitchingBetweenTuningsThatDifferInOneBandSendsOneEqCommand)
{
    Panel p;
    ASSERT_TRUE(p.Connect());
    WireLog log(p);
    EqualizerManager &eq = *p.eq;
    eq.Apply(edits::EditBand(eq.Live(), 2, WithGain(eq.Live(), 0, 2, 1.0f), edits::BandEditFrom::Row));
    // Slot 0 is still empty, so recalling it fails and changes nothing.
    EXPECT_FALSE(eq.RecallTuning(0));  // nothing stored yet
    eq.StoreTuning(0);
    eq.Apply(edits::EditBand(eq.Live(), 9, WithGain(eq.Live(), 0, 9, -3.0f), edits::BandEditFrom::Row));
    eq.StoreTuning(1);
    const ParameterSet b = eq.Live();
    (void)log.Take();

    ASSERT_TRUE(eq.RecallTuning(0));
    // Live() is tuning A after the recall, so the expected command carries A's band 9.
    EXPECT_EQ(log.Take(), std::vector<std::string>{ReportHex(edits::BandCommand(eq.Live(), 0, 9))});
    // A was stored before band 9 was edited, so its band 9 keeps the connection value, which this
    // test expects to be 0 dB.
    EXPECT_EQ(eq.Live().Bands(0)[9].eqGain, 0.0f);
    ASSERT_TRUE(Panel::Pump([&] { return eq.LastTuningSwitch().done; }));
    EXPECT_EQ(eq.LastTuningSwitch().commands, 1);
    EXPECT_EQ(p.TextOf("edit_status").left(8), QStringLiteral("A: 1 cmd"));

    ASSERT_TRUE(eq.RecallTuning(1));
    // Built from the copy of B taken before the switches, because Live() is B again only if the
    // recall worked.
    EXPECT_EQ(log.Take(), std::vector<std::string>{ReportHex(edits::BandCommand(b, 0, 9))});
    EXPECT_FALSE(history::TuningDiffers(b, eq.Live()));
    // A switch is a step like any edit: back to A, then back to B as it
    // was before the first switch.
    ASSERT_TRUE(eq.Undo());
    EXPECT_EQ(eq.Live().Bands(0)[9].eqGain, 0.0f);
    ASSERT_TRUE(eq.Undo());
    EXPECT_FALSE(history::TuningDiffers(b, eq.Live()));
}

} // namespace
} // namespace kx::test
