// The input mixer against the simulated amplifier, through its real
// widgets: rows by source, typed and stepped levels, switching, the bridged
// partner, the keyboard walk, the second source; checked on the wire and in
// the main window, which must show the same routing.
#include "tests/connection/panel_fixture.h"

#include "dialogs/mixer_wnd.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"
#include "ui/skin_pass.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>

namespace kx {
namespace {

using test::Panel;
using test::ReportHex;

constexpr int kBt = 2;  // two rows, with a second source
constexpr int kLayoutWidth = 1148, kLayoutHeight = 566;  // the layout's own size

std::string Level(int row, int output, uint8_t level, int source = kBt)
{
    return ReportHex(cmd::DSP_INPUT_MIX_CH_TRIM(0, uint8_t(source), uint8_t(row), uint8_t(output), uint8_t(output),
                                                {&level, 1}));
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(p.Connect());
        // What the read-back brought is replaced by what each test sets.
        p.eq->Live().source = kBt;
        p.eq->Live().bridge = {};
        p.eq->ShowRouting();
        p.eq->ShowBridges();
        Received(0);
    }
    void TearDown() override { mixer.reset(); }

    void Open(int source = kBt)
    {
        mixer = std::make_unique<CMixerWnd>(p.wnd.get(), source, *p.eq);
        ASSERT_TRUE(mixer->Prepare());
        mixer->show();
        mixer->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mixer.get()));
        ASSERT_TRUE(Panel::Pump([&] { return QApplication::activeWindow() == mixer.get(); }));
    }
    QWidget *W(const QString &name) const { return mixer->GetPaintManager().FindControl(name); }
    QString TextOf(const QString &name) const { return Text(W(name)); }

    std::vector<std::string> Received(size_t n) { return p.TakeSent(n); }
    // The user clicks into an edit (which commits what it shows) and
    // forgets what that sent.
    void Focus(const QString &edit)
    {
        W(edit)->setFocus(Qt::MouseFocusReason);
        Panel::Pump([&] { return W(edit)->hasFocus(); }, std::chrono::milliseconds(500));
        Received(0);
    }
    void Type(const QString &edit, const QString &text)
    {
        auto *e = qobject_cast<QLineEdit *>(W(edit));
        ASSERT_NE(e, nullptr) << edit.toStdString();
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void Key(const QString &widget, Qt::Key key) { QTest::keyClick(W(widget), key); }
    // One notch of the mouse wheel over a control, focused or not.
    void WheelUp(const QString &widget)
    {
        QWidget *w = W(widget);
        QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    // Waits for `last` to arrive; everything received up to it.
    std::vector<std::string> ReceivedUntil(const std::string &last)
    {
        Panel::Pump([&] {
            const std::vector<std::string> sent = p.Sent();
            return !sent.empty() && sent.back() == last;
        }, std::chrono::milliseconds(3000));
        return Received(0);
    }

    int32_t Mask(int output) const { return p.eq->Live().inputs[kBt][size_t(output)]; }
    int32_t &LevelOf(int row, int output) { return p.eq->Live().inputMixVolume[kBt][size_t(row)][size_t(output)]; }
    // Crossing (row, output) fed at `level`, or not fed at all.
    void Route(int row, int output, bool on, int32_t level)
    {
        int32_t &mask = p.eq->Live().inputs[kBt][size_t(output)];
        mask = on ? (mask | (1 << row)) : (mask & ~(1 << row));
        LevelOf(row, output) = level;
    }

    Panel p;
    std::unique_ptr<CMixerWnd> mixer;
};

TEST_F(Mixer, RowsTitlesAndHeightFollowTheSource)
{
    const struct {
        int source, dpi, rows;
        bool partners;
        const char *firstTitle, *lastTitle;
    } cases[] = {
        {kBt, 96, 2, true, "Bluetooth L", "Bluetooth R"},
        {5, 96, 4, false, "High level1", "High level4"},
        {1, 96, 0, false, nullptr, nullptr},   // a second source but no rows: only the bridges
        {4, 144, 0, false, nullptr, nullptr},
        {kBt, 144, 2, true, "Bluetooth L", "Bluetooth R"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " at DPI " << c.dpi);
        p.wnd->setProperty(kDpiProperty, c.dpi);
        Open(c.source);
        EXPECT_EQ(mixer->Rows(), c.rows);
        const int missing = (6 - c.rows) * 83 * c.dpi / 96;
        EXPECT_EQ(mixer->height(), kLayoutHeight * c.dpi / 96 - missing);
        EXPECT_EQ(mixer->width(), kLayoutWidth * c.dpi / 96);
        for (int r = 0; r < 6; ++r) {
            const bool shown = r < c.rows;
            EXPECT_EQ(W(QString::asprintf("box_3_%d", r))->isVisibleTo(mixer.get()), shown) << r;
            EXPECT_EQ(W(QString::asprintf("left_box_%d", r))->isVisibleTo(mixer.get()), shown) << r;
            EXPECT_EQ(W(QString::asprintf("cmb_csm_vice_source_%d", r))->isVisibleTo(mixer.get()), shown && c.partners);
        }
        for (int b = 0; b < 4; ++b)
            EXPECT_TRUE(W(QString::asprintf("ch_bridge_%d", b))->isVisibleTo(mixer.get()));
        if (c.firstTitle) {
            EXPECT_EQ(TextOf("title_label_0"), c.firstTitle);
            EXPECT_EQ(TextOf(QString::asprintf("title_label_%d", c.rows - 1)), c.lastTitle);
        }
        mixer.reset();
    }
    p.wnd->setProperty(kDpiProperty, 96);
}

TEST_F(Mixer, TypedLevelsAreClampedAndSwitchTheCrossingLikeTheMainWindow)
{
    Route(0, 2, true, 50);
    Open();
    Focus("box_edit_2_0");
    Type("box_edit_2_0", "20dB");
    EXPECT_EQ(Received(1), std::vector<std::string>{Level(0, 2, 100)});
    EXPECT_EQ(TextOf("box_edit_2_0"), "6dB");
    EXPECT_EQ(Value(W("box_volume_2_0")), 100);

    Type("box_edit_2_0", "-200");
    EXPECT_EQ(Received(2), (std::vector<std::string>{Level(0, 2, 0), Level(0, 2, 0)}));
    EXPECT_EQ(TextOf("box_edit_2_0"), "-94dB");
    EXPECT_FALSE(IsSelected(W("box_enable_2_0")));
    EXPECT_EQ(Mask(2) & 1, 0);
    EXPECT_FALSE(IsSelected(p.W("option_ch_in0_2")));  // the main window agrees

    // A level in range switches it on again; typed text stays as typed
    // unless it had to change, and blanks and a plus sign are read.
    Type("box_edit_2_0", " +3");
    EXPECT_EQ(Received(2), (std::vector<std::string>{Level(0, 2, 97), Level(0, 2, 97)}));
    EXPECT_EQ(TextOf("box_edit_2_0"), "3dB");
    EXPECT_TRUE(IsSelected(p.W("option_ch_in0_2")));
    Type("box_edit_2_0", "-7");
    EXPECT_EQ(Received(1), std::vector<std::string>{Level(0, 2, 87)});
    EXPECT_EQ(TextOf("box_edit_2_0"), "-7");
}

TEST_F(Mixer, SwitchingOnASilentCrossingGivesItSixDecibels)
{
    Route(1, 5, false, 0);
    Open();
    QTest::mouseClick(W("box_enable_5_1"), Qt::LeftButton);
    EXPECT_EQ(Received(1), std::vector<std::string>{Level(1, 5, 100)});
    EXPECT_EQ(LevelOf(1, 5), 100);
    EXPECT_EQ(TextOf("box_edit_5_1"), "6dB");
    EXPECT_EQ(Value(W("box_volume_5_1")), 100);
    EXPECT_TRUE(IsSelected(p.W("option_ch_in1_5")));

    QTest::mouseClick(W("box_enable_5_1"), Qt::LeftButton);
    EXPECT_EQ(Received(1), std::vector<std::string>{Level(1, 5, 0)});
    EXPECT_EQ(TextOf("box_edit_5_1"), "-94dB");
}

TEST_F(Mixer, TheSliderSendsEveryMoveOfTheThumb)
{
    Route(0, 4, false, 0);
    Open();
    auto *slider = qobject_cast<QSlider *>(W("box_volume_4_0"));
    ASSERT_NE(slider, nullptr);
    slider->setSliderDown(true);
    slider->setSliderPosition(84);
    EXPECT_EQ(TextOf("box_edit_4_0"), "-10dB");
    EXPECT_TRUE(IsSelected(W("box_enable_4_0")));
    EXPECT_EQ(QApplication::focusWidget(), W("box_edit_4_0"));  // it commits as it takes the focus
    slider->setSliderPosition(60);
    slider->setSliderDown(false);
    EXPECT_EQ(Received(5), (std::vector<std::string>{Level(0, 4, 84), Level(0, 4, 84), Level(0, 4, 84),
                                                      Level(0, 4, 60), Level(0, 4, 60)}));
    EXPECT_EQ(slider->value(), 60);
    EXPECT_EQ(TextOf("box_edit_4_0"), "-34dB");
    EXPECT_EQ(LevelOf(0, 4), 60);
}

TEST_F(Mixer, ABridgedPairPlaysTheSameMix)
{
    Route(0, 0, false, 0);
    Open();
    QTest::mouseClick(W("ch_bridge_0"), Qt::LeftButton);
    EXPECT_EQ(p.eq->Live().bridge[0], 1);
    const std::vector<std::string> bridging = ReceivedUntil(ReportHex(cmd::DSP_OUPUT_BRIDGE(0, 0, p.eq->Live().bridge)));
    // Output 2 took output 1's mix with everything else, and says so at once.
    EXPECT_NE(std::find(bridging.begin(), bridging.end(), Level(0, 1, 0)), bridging.end());
    EXPECT_TRUE(IsSelected(p.W("ch_bridge_0")));  // the main window's option too

    // Input 1 into output 2 at -10 dB routes it into output 1 as well.
    Focus("box_edit_1_0");
    Type("box_edit_1_0", "-10");
    EXPECT_EQ(Received(4), (std::vector<std::string>{Level(0, 1, 84), Level(0, 1, 84), Level(0, 0, 84),
                                                      Level(0, 0, 84)}));
    EXPECT_EQ(Mask(0) & 1, 1);
    EXPECT_EQ(LevelOf(0, 0), 84);
    EXPECT_TRUE(IsSelected(W("box_enable_0_0")));
    EXPECT_EQ(TextOf("box_edit_0_0"), "-10dB");
    EXPECT_TRUE(IsSelected(p.W("option_ch_in0_0")));
    const sim::AmplifierState amp = p.responder->Snapshot();
    EXPECT_EQ(amp.scenes[0].mixLevel[kBt][0][0], 84);
    EXPECT_EQ(amp.scenes[0].mixLevel[kBt][0][1], 84);
    EXPECT_EQ(amp.scenes[0].bridges[0], 1);
}

TEST_F(Mixer, UpAndDownKeysStepFromWhatTheCellShows)
{
    Route(0, 3, true, 100);
    Route(1, 3, false, 80);  // off: it shows -94 dB, whatever is stored
    p.eq->Live().csmViceSource[kBt][0] = kNoCrossMixSource;
    p.eq->Live().csmViceCh[kBt][0] = 0;
    p.eq->Live().csmViceGain[kBt][0] = 16;
    Open();
    Focus("box_edit_3_0");
    Key("box_edit_3_0", Qt::Key_Up);
    EXPECT_EQ(Received(1), std::vector<std::string>{Level(0, 3, 100)});
    EXPECT_EQ(TextOf("box_edit_3_0"), "6dB");

    // The wheel over a cell that is off starts from -94 dB and switches it on.
    // The cell takes the focus on the way: the cell that had it commits as
    // it loses it, this one as it gets it and once more for the step.
    WheelUp("box_edit_3_1");
    EXPECT_EQ(Received(4),
              (std::vector<std::string>{Level(0, 3, 100), Level(1, 3, 1), Level(1, 3, 1), Level(1, 3, 1)}));
    EXPECT_EQ(TextOf("box_edit_3_1"), "-93dB");
    EXPECT_TRUE(IsSelected(W("box_enable_3_1")));
    EXPECT_EQ(qobject_cast<QLineEdit *>(W("box_edit_3_1"))->selectedText(), "-93dB");

    Focus("csm_vice_gain_edit_0");
    EXPECT_EQ(TextOf("csm_vice_gain_edit_0"), "16dB");
    Key("csm_vice_gain_edit_0", Qt::Key_Up);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(TextOf("csm_vice_gain_edit_0"), "16dB");
    Key("csm_vice_gain_edit_0", Qt::Key_Down);
    EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::DSP_CROSS_SOURCE_MIX(0, kBt, 0, 9, 0, 47))});
    EXPECT_EQ(TextOf("csm_vice_gain_edit_0"), "15dB");
}

TEST_F(Mixer, ArrowKeysWalkTheLevelEditsAndLeavingCommits)
{
    Route(1, 7, true, 100);
    Route(0, 0, true, 90);
    Open();
    Focus("box_edit_7_1");
    qobject_cast<QLineEdit *>(W("box_edit_7_1"))->setText("-20");  // no Enter
    Key("box_edit_7_1", Qt::Key_Right);
    auto *first = qobject_cast<QLineEdit *>(W("box_edit_0_0"));
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(first->selectedText(), "-4dB");
    // The old edit commits as it loses the focus; the new one sends what it shows.
    EXPECT_EQ(Received(2), (std::vector<std::string>{Level(1, 7, 74), Level(0, 0, 90)}));
    EXPECT_EQ(LevelOf(1, 7), 74);

    Key("box_edit_0_0", Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), W("box_edit_7_1"));
    Key("box_edit_7_1", Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), W("box_edit_6_1"));
}

TEST_F(Mixer, TheSecondSourceListShowsTheStoredPartnerAndSendsTheChoice)
{
    ParameterSet &live = p.eq->Live();
    live.csmViceSource[kBt][0] = 7;  // UDP L
    live.csmViceCh[kBt][0] = 0;
    live.csmViceSource[kBt][1] = 3;  // no list item carries 0307
    live.csmViceCh[kBt][1] = 7;
    live.csmViceGain[kBt][1] = -5;
    live.inMixPhase[kBt][1] = 0;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    diaglog::SetConsoleEcho(false);
    ASSERT_TRUE(diaglog::Start(dir.filePath("save.log").toStdString()));
    Open();
    diaglog::Close();
    QFile log(dir.filePath("save.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("WARNING: no combox item found for 0307"));

    auto *known = qobject_cast<QComboBox *>(W("cmb_csm_vice_source_0"));
    auto *unknown = qobject_cast<QComboBox *>(W("cmb_csm_vice_source_1"));
    const QStringList tags = known->property("itemtags").toString().split(',');
    EXPECT_EQ(tags.value(known->currentIndex()), "0700");
    EXPECT_EQ(unknown->currentIndex(), unknown->count() - 1);
    EXPECT_EQ(TextOf("csm_vice_gain_edit_1"), "-5dB");

    // Picking an item stores and sends the partner with the row's gain.
    const int bt2 = int(tags.indexOf("0201"));
    ASSERT_GE(bt2, 0);
    unknown->setCurrentIndex(bt2);
    emit unknown->activated(bt2);
    EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::DSP_CROSS_SOURCE_MIX(0, kBt, 1, 2, 1, 27))});
    EXPECT_EQ(live.csmViceSource[kBt][1], 2);
    EXPECT_EQ(live.csmViceCh[kBt][1], 1);

    Focus("csm_vice_gain_edit_1");
    Type("csm_vice_gain_edit_1", "40");
    EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::DSP_CROSS_SOURCE_MIX(0, kBt, 1, 2, 1, 48))});
    EXPECT_EQ(TextOf("csm_vice_gain_edit_1"), "16dB");

    // The click takes the focus from the gain edit, which commits once more.
    QTest::mouseClick(W("in_phase_1"), Qt::LeftButton);
    const uint8_t inverted = 1;
    EXPECT_EQ(Received(2), (std::vector<std::string>{ReportHex(cmd::DSP_CROSS_SOURCE_MIX(0, kBt, 1, 2, 1, 48)),
                                                      ReportHex(cmd::INPUT_CH_PHASE(0, kBt, 1, 1, {&inverted, 1}))}));
    EXPECT_EQ(live.inMixPhase[kBt][1], 1);
}

} // namespace
} // namespace kx
