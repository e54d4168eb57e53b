// Drags on the real curve control of the main layout, end to end: the
// controller stores the edit, refreshes the band rows and sends it.
#include "tests/control_eq/eq_fixture.h"

#include <QTest>

#include "ui/control_ops.h"

namespace kx::test {
namespace {

using CurveEdit = EqFixture;

// Integer midpoint of the rectangle, rounded toward zero; used as the grab point of a handle.
QPoint Centre(const PixelRect &r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Press, a move to the midpoint, a move to the end, then release, so the control sees movement
// between press and release rather than a bare click.
void Drag(QWidget *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// In graphic mode band 17 sits at 1000 Hz; the drag goes 40 px sideways and up to the 6 dB line,
// and only the gain may follow.
TEST_F(CurveEdit, GeqDragChangesTheGainOnly)
{
    UIEqualizer *curve = Curve();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->CurveColors().size(), 8u);  // the layout's "curvecolor"
    const PixelPoint p = curve->BandPoint(17);
    Drag(curve, QPoint(p.x, p.y), QPoint(p.x + 40, curve->Geometry().LevelToY(6)));
    const EqBand &b = Live().Bands(0)[17];
    EXPECT_EQ(b.freq, 1000);
    EXPECT_NEAR(b.eqGain, 6.0f, 0.15f);
    // The row shows the gain with one decimal and the slider holds it times ten, rounded: 6.0 dB
    // shows "6.0" and slider 60.
    EXPECT_EQ(TextOf("eq_gain_17"), QString::asprintf("%.1f", double(b.eqGain)));
    EXPECT_EQ(Value(Ctl("eq_slider_", 17)), int(std::lround(b.eqGain * 10)));
    // Boosting a band turns the output's EQ bypass off, so the first command sent is the bypass
    // with 0 and the last is the band itself.
    EXPECT_EQ(Live().channels[0].bypass, 0);
    const std::vector<Sent> sent = Drain();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), Expect(cmd::DSP_EQ_BYPASS(0, 0, 0, 0, std::vector<uint8_t>{0})));
    EXPECT_EQ(sent.back(), Expect(cmd::DSP_EQ_CH(0, 0, 0, 17, 1000, b.eqFactor, b.eqGain)));
    // The curve is fed back with the stored band and shows the new response.
    EXPECT_EQ(curve->Band(17).eqGain, b.eqGain);
    // Sample 300 of output 0's curve lies above zero after the boost.
    EXPECT_GT(Live().curveY[0][300], 0.0);
}

TEST_F(CurveEdit, PeqDragMovesTheFrequency)
{
    // Switches to parametric mode, where a sideways drag moves the band's frequency.
    manager->SwitchEqMode();
    UIEqualizer *curve = Curve();
    const PixelPoint p = curve->BandPoint(17);
    const QPoint to(p.x + 120, p.y);
    Drag(curve, QPoint(p.x, p.y), to);
    const EqBand &b = Live().Bands(0)[17];
    // The stored frequency is whatever the geometry maps the drop x to, not a fixed number.
    EXPECT_EQ(b.freq, curve->Geometry().XToFreq(to.x()));
    EXPECT_EQ(TextOf("eq_freq_17"), QString::number(b.freq));
    EXPECT_EQ(Drain().back(), Expect(cmd::DSP_EQ_CH(0, 0, 0, 17, uint16_t(b.freq), b.eqFactor, b.eqGain)));
}

TEST_F(CurveEdit, HighPassHandleStopsBelowTheLowPass)
{
    Crossover &x = Live().channels[0].crossover;
    // High-pass at 100 and low-pass at 2000; ShowLive places the handle at 100 and Drain clears
    // what that sent.
    x.hp.SetFrequency(100);
    x.lp.SetFrequency(2000);
    ShowLive();
    Drain();
    UIEqualizer *curve = Curve();
    const QPoint h = Centre(curve->HighPassRect());
    // The drag aims at 8000 Hz, far past the low-pass, to test the limit.
    Drag(curve, h, QPoint(curve->Geometry().FreqToX(8000), h.y()));
    EXPECT_LT(x.hp.fs(), 2000);
    EXPECT_GT(x.hp.fs(), 100);  // it follows as far as the last position below the low-pass
    EXPECT_EQ(TextOf("hp_freq"), QString::asprintf("%dHz", x.hp.fs()));
    const std::vector<Sent> sent = Drain();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), Expect(cmd::DSP_FILTER(0, 0, 0, 2, uint8_t(x.hp.type()), uint16_t(x.hp.fs()),
                                                  uint8_t(x.hp.slope()))));
}

TEST_F(CurveEdit, HoveringASwitchedOffBandKeepsItsGain)
{
    // Band 9 is switched off while holding 4 dB, with the output's bypass off.
    EqBand &b = Live().Bands(0)[9];
    b.eqGain = 4.0f;
    b.enable = 0;
    Live().channels[0].bypass = 0;
    ShowLive();
    Drain();
    UIEqualizer *curve = Curve();
    const PixelPoint p = curve->BandPoint(9);  // drawn at 0 dB
    QTest::mouseMove(curve, QPoint(p.x, p.y));
    // Hovering selects the band but leaves enable and gain alone and sends nothing.
    EXPECT_EQ(curve->SelectedBand(), 9);
    EXPECT_EQ(b.enable, 0);
    EXPECT_FLOAT_EQ(b.eqGain, 4.0f);
    EXPECT_TRUE(Drain().empty());
}

} // namespace
} // namespace kx::test
