// The curve control in a window: mouse drags in both modes, the handles,
// the notifications the window receives, and what gets painted.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include "controls/control_factory.h"
#include "curve/equalizer_widget.h"
#include "curve/frequency_grid.h"
#include "model/band_frequencies.h"
#include "ui/window_impl_base.h"

namespace kx {
namespace {

// One recorded notification: its type, the wParam as the index, and the CurveEdit it carried, or a
// default CurveEdit when its detail held none.
struct Note {
    QString type;
    int index;
    CurveEdit edit;  // what the notification carries for the controller
};

// A window with no skin whose Notify keeps every "equalizer_" message in order of arrival, so
// tests can check what the curve reported.
class CurveWnd : public WindowImplBase {
public:
    QString GetWindowClassName() const override { return "CurveTest"; }
    QString GetSkinFile() const override { return "none"; }
    void Notify(TNotifyUI &msg) override
    {
        if (msg.sType.startsWith("equalizer_")) {
            // any_cast on a pointer gives null instead of throwing when the detail holds another
            // type, so such a message is still recorded.
            const auto *edit = std::any_cast<CurveEdit>(&msg.detail);
            notes.push_back({msg.sType, int(msg.wParam), edit ? *edit : CurveEdit{}});
        }
    }
    std::vector<Note> notes;
};

class CurveControl : public ::testing::Test {
protected:
    // Each test gets a fresh 1200×300 window with the curve at (10,10), 1140×196 px. All kMaxBands
    // bands take FactoryBand(31, i) values, and no band is selected.
    void SetUp() override
    {
        ASSERT_TRUE(wnd.Create(nullptr, "curve", 0, 0, 1200, 300));
        curve = new UIEqualizer(&wnd);
        curve->setGeometry(10, 10, 1140, 196);
        for (int i = 0; i < kMaxBands; ++i)
            bands[size_t(i)] = FactoryBand(31, i);
        // -1 selects no band; the hover test relies on this to see exactly one selection.
        curve->SetBands(bands, -1);
        // The high-pass handle at 80 Hz and the low-pass at 3000 Hz; the crossover test uses both
        // as bounds.
        curve->SetHandles(80, 3000);
        wnd.show();
    }

    // Mouse positions for QTest are in the curve's own coordinates, the same space as BandPoint.
    QPoint At(PixelPoint p) const { return QPoint(p.x, p.y); }

    // The halfway move gives the control at least two move events before the release, so a drag
    // produces several notifications.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(curve, Qt::LeftButton, {}, from);
        QTest::mouseMove(curve, (from + to) / 2);
        QTest::mouseMove(curve, to);
        QTest::mouseRelease(curve, Qt::LeftButton, {}, to);
    }

    CurveWnd wnd;
    UIEqualizer *curve = nullptr;
    // The values handed to SetBands; tests compare against them to see which fields an edit left
    // alone.
    std::array<EqBand, kMaxBands> bands{};
};

TEST_F(CurveControl, LayoutsMakeItThroughTheFactory)
{
    QWidget parent;
    QWidget *made = CreateCustomControl("Curve", &parent);
    ASSERT_NE(qobject_cast<UIEqualizer *>(made), nullptr);
    // Colours may be separated by spaces or written back to back, and still come out as three ARGB
    // values in order.
    made->setProperty("curvecolor", "#FF5B6B85 #FF6E7B5A#FF7A5F7E");
    made->setProperty("bypassfont", "2");
    EXPECT_EQ(static_cast<UIEqualizer *>(made)->CurveColors(),
              (std::vector<quint32>{0xFF5B6B85, 0xFF6E7B5A, 0xFF7A5F7E}));
}

TEST_F(CurveControl, GeqDragMovesABandOnlyVertically)
{
    // The mode defaults to GEQ here, so the 60 px sideways part is dropped. The test expects 39 px
    // upward to read as +6 dB, within 0.15.
    const PixelPoint p = curve->BandPoint(17);  // 1000 Hz at 0 dB
    Drag(At(p), At(p) + QPoint(60, -39));
    const EqBand b = curve->Band(17);
    EXPECT_EQ(b.freq, 1000);
    EXPECT_NEAR(b.eqGain, 6.0f, 0.15f);
    EXPECT_EQ(b.eqFactor, bands[17].eqFactor);
    ASSERT_GE(wnd.notes.size(), 2u);  // the moves, then the release once
    // Every note, the moves and the release alike, is for band 17 with kind Band.
    for (const Note &n : wnd.notes) {
        EXPECT_EQ(n.type, "equalizer_eq");
        EXPECT_EQ(n.index, 17);
        EXPECT_EQ(n.edit.kind, CurvePointKind::Band);
        EXPECT_EQ(n.edit.band, 17);
    }
    EXPECT_EQ(wnd.notes.back().edit.point, b);  // the released point, as the curve holds it
    EXPECT_EQ(curve->text(), "17");
    EXPECT_EQ(curve->CaptureState(), UIEqualizer::kNone);
    EXPECT_EQ(curve->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CurveControl, PeqDragMovesFrequencyAndQHandlesSetQ)
{
    // In PEQ mode a band follows the mouse sideways. The expected frequency comes from the
    // geometry's own XToFreq at the drop point.
    curve->SetMode(UIEqualizer::kPeq);
    const PixelPoint p = curve->BandPoint(17);
    const QPoint to = At(p) + QPoint(100, 0);
    Drag(At(p), to);
    EXPECT_EQ(curve->Band(17).freq, curve->Geometry().XToFreq(to.x()));

    // Q handles around the selected band: 81 px gives 1.0, 10 px 8.1, 200 px 0.5.
    const struct { int dist; float q; } cases[] = {{81, 1.0f}, {10, 8.1f}, {200, 0.5f}};
    for (const auto &c : cases) {
        // Re-setting the bands before each case restores band 17's frequency and Q and selects it,
        // so each distance starts from the same state.
        curve->SetBands(bands, 17);
        PixelRect l, r;
        curve->QHandleRects(l, r);
        ASSERT_FALSE(r.Empty());
        const int bandX = curve->BandPoint(17).x;
        // The drag starts at the centre of the right Q handle and ends at bandX + dist on the same
        // row, so the distance is measured from the band, not from the handle.
        const QPoint handle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        wnd.notes.clear();
        Drag(handle, QPoint(bandX + c.dist, handle.y()));
        EXPECT_NEAR(curve->Band(17).eqFactor, c.q, 0.01f) << c.dist;
        ASSERT_FALSE(wnd.notes.empty());
        EXPECT_EQ(wnd.notes.back().type, "equalizer_eq");
        EXPECT_EQ(curve->Band(17).freq, bands[17].freq);  // a Q drag leaves the frequency
    }
}

TEST_F(CurveControl, CrossoverHandlesNeverCross)
{
    const PixelRect hp = curve->HighPassRect();
    const QPoint h((hp.left + hp.right) / 2, (hp.top + hp.bottom) / 2);
    const int lpX = curve->Geometry().FreqToX(3000);
    // The high-pass handle is pulled 50 px past the low-pass one; it must stop below 3000 Hz and
    // stay above its 80 Hz start.
    Drag(h, QPoint(lpX + 50, h.y()));
    EXPECT_LT(curve->HighPassFreq(), 3000);
    EXPECT_GT(curve->HighPassFreq(), 80);
    ASSERT_FALSE(wnd.notes.empty());
    EXPECT_EQ(wnd.notes.back().type, "equalizer_hp");
    EXPECT_EQ(wnd.notes.back().edit.kind, CurvePointKind::HighPass);
    EXPECT_EQ(wnd.notes.back().edit.hz, curve->HighPassFreq());
    EXPECT_EQ(curve->SelectedBand(), -1);

    const PixelRect lp = curve->LowPassRect();
    const QPoint l((lp.left + lp.right) / 2, (lp.top + lp.bottom) / 2);
    // The low-pass handle is pulled to x = 5, far left, and must still end above the high-pass.
    Drag(l, QPoint(5, l.y()));
    EXPECT_GT(curve->LowPassFreq(), curve->HighPassFreq());
    EXPECT_EQ(wnd.notes.back().type, "equalizer_lp");

    // Out of range, the handle reports -1 and has an empty rect.
    curve->SetHandles(10, 25000);  // outside the plot's range: hidden
    EXPECT_EQ(curve->HighPassFreq(), -1);
    EXPECT_TRUE(curve->HighPassRect().Empty());
}

TEST_F(CurveControl, HoverSelectsABandOnce)
{
    QTest::mouseMove(curve, At(curve->BandPoint(5)));
    // The second move, one pixel off, must not notify again.
    QTest::mouseMove(curve, At(curve->BandPoint(5)) + QPoint(1, 1));
    ASSERT_EQ(wnd.notes.size(), 1u);
    EXPECT_EQ(wnd.notes[0].index, 5);
    EXPECT_EQ(curve->SelectedBand(), 5);
    // Band 5's gain, which the factory bands leave at 0.
    EXPECT_EQ(curve->InfoText(), "0.0 dB");
}

TEST_F(CurveControl, PaintsTheShownCurvesFromTheirPointLists)
{
    // Every output uses the frequency grid for its x values; y[0] is raised to +6 dB and the
    // others stay at 0. Output 0 is current and output 2 is marked shown, so output 1 draws
    // nothing.
    Row<kx::Curve, kOutputCount> x{}, y{};
    for (int o = 0; o < kOutputCount; ++o)
        x[size_t(o)] = FrequencyGrid();
    y[0].fill(6.0);  // the output being edited: +6 dB everywhere
    PerOutput shown{};
    shown[2] = 1;
    curve->SetCurves(x, y, kOutputCount, 0, shown);
    QImage image(curve->size(), QImage::Format_ARGB32);
    // Rendering paints synchronously, and that fills DrawnPoints.
    curve->render(&image);
    EXPECT_EQ(curve->DrawnPoints(0).size(), 386u);
    EXPECT_EQ(curve->DrawnPoints(2).size(), 386u);
    EXPECT_TRUE(curve->DrawnPoints(1).empty());
    // The current output's curve is drawn in the accent colour at its level.
    const QColor on(image.pixel(300, curve->Geometry().LevelToY(6)));
    EXPECT_GT(on.blue(), 200);
    EXPECT_LT(on.red(), 60);
    // The curve is drawn at +6 dB, yet AllFlat stays true, so SetCurves alone does not change it.
    EXPECT_TRUE(curve->AllFlat());
}

// Paints are partial: what the screen shows must still be a whole picture.
TEST_F(CurveControl, AnEditRepaintsWhatMovedAndTheScreenStillShowsAFullPaint)
{
    // The grab below reads the window's backing store, so the window must be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    struct Regions : QObject {
        std::vector<QRegion> seen;
        // Records the region of each paint event on the curve; returning false lets the paint go
        // through.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                seen.push_back(static_cast<QPaintEvent *>(e)->region());
            return false;
        }
    } regions;
    // Delivers pending UpdateRequest events now, so each check sees the paints already done.
    auto flush = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
    // What the window's backing store holds where the curve is, against a
    // paint of the whole control from scratch.
    auto screenMatchesFullPaint = [&] {
        // grabWindow captures the whole window, and copy cuts out the curve's rect in window
        // coordinates. Both images are compared as RGB32 so that alpha and format do not count.
        const QImage screen = wnd.screen()->grabWindow(wnd.winId()).toImage().copy(curve->geometry());
        const QImage full = curve->grab().toImage();
        return screen.convertToFormat(QImage::Format_RGB32) == full.convertToFormat(QImage::Format_RGB32);
    };

    Row<kx::Curve, kOutputCount> x{}, y{};
    for (int o = 0; o < kOutputCount; ++o)
        x[size_t(o)] = FrequencyGrid();
    PerOutput shown{};
    shown[2] = 1;
    y[2].fill(-3.0);
    auto bump = [&](double db) {  // the edited output: a bump around 1 kHz
        for (size_t i = 0; i < y[0].size(); ++i)
            y[0][i] = x[0][i] > 700 && x[0][i] < 1400 ? db : 0.0;
    };
    bump(3.0);
    curve->SetCurves(x, y, kOutputCount, 0, shown);
    flush();
    ASSERT_TRUE(screenMatchesFullPaint());

    // The filter is installed after the baseline, so only paints from the next change are
    // recorded.
    curve->installEventFilter(&regions);
    bump(6.0);
    curve->SetCurves(x, y, kOutputCount, 0, shown);
    flush();
    ASSERT_EQ(regions.seen.size(), 1u);
    const QRect painted = regions.seen[0].boundingRect();
    const CurveGeometry g = curve->Geometry();
    EXPECT_LE(painted.left(), g.FreqToX(700));
    EXPECT_GE(painted.right(), g.FreqToX(1400));
    // Raising the bump from 3 to 6 dB needs one region that spans 700–1400 Hz but is under a third
    // of the control's width.
    EXPECT_LT(painted.width(), curve->width() / 3);
    EXPECT_TRUE(screenMatchesFullPaint());

    // A drag moves a label and the info text, nothing else of the curve.
    const QPoint from = At(curve->BandPoint(17));
    QTest::mousePress(curve, Qt::LeftButton, {}, from);
    // The press is flushed and the record cleared, so only the move's paint is counted.
    flush();
    regions.seen.clear();
    QTest::mouseMove(curve, from + QPoint(0, -30));
    flush();
    ASSERT_EQ(regions.seen.size(), 1u);
    EXPECT_LT(regions.seen[0].boundingRect().width(), curve->width() / 4);
    EXPECT_TRUE(screenMatchesFullPaint());
    QTest::mouseRelease(curve, Qt::LeftButton, {}, from + QPoint(0, -30));
    flush();
    EXPECT_TRUE(screenMatchesFullPaint());

    // Unchanged curves ask for nothing.
    regions.seen.clear();
    // Setting the same x and y again must request no paint at all.
    curve->SetCurves(x, y, kOutputCount, 0, shown);
    flush();
    EXPECT_TRUE(regions.seen.empty());
}

} // namespace
} // namespace kx

namespace kx {
namespace {

// A measurement at -6 dB over 100..1000 Hz and a prediction at +3 dB over
// the plot, a dip shaded at 200..250 Hz; all under the edited curve.
TEST_F(CurveControl, PaintsMeasurementTracesAndDipsWithinThePlot)
{
    const auto &hz = FrequencyGrid();
    // lower_bound gives the first grid index at or above f, which requires the grid to be sorted
    // ascending.
    const auto at = [&](double f) { return int(std::lower_bound(hz.begin(), hz.end(), f) - hz.begin()); };
    CurveTraces traces;
    CurveTrace measured;
    measured.db.fill(-6.0);
    measured.first = at(100);
    // The measurement covers the grid points from 100 Hz up to the last one below 1000 Hz.
    measured.last = at(1000) - 1;
    CurveTrace predicted;
    predicted.kind = TraceKind::Predicted;
    predicted.db.fill(3.0);
    predicted.last = kCurvePoints - 1;  // the points outside 20..20000 Hz are left out
    traces.lines = {measured, predicted};
    traces.dips = {{200.0, 250.0}};
    curve->SetTraces(traces);

    QImage image(curve->size(), QImage::Format_ARGB32);
    curve->render(&image);
    const CurveGeometry g = curve->Geometry();
    ASSERT_EQ(curve->DrawnTraces().size(), 2u);
    const std::vector<PixelPoint> &m = curve->DrawnTraces()[0];
    // One drawn point per grid index from first to last inclusive.
    ASSERT_EQ(m.size(), size_t(measured.last - measured.first + 1));
    EXPECT_EQ(m.front(), (PixelPoint{g.FreqToX(hz[size_t(measured.first)]), g.LevelToY(-6)}));
    const std::vector<PixelPoint> &p = curve->DrawnTraces()[1];
    ASSERT_FALSE(p.empty());
    EXPECT_GE(p.front().x, g.Plot().left);
    EXPECT_LE(p.back().x, g.Plot().right);
    // The extra .0001 counts a grid point lying exactly at 20000 Hz.
    EXPECT_EQ(p.size(), size_t(at(20000.0001) - at(20)));

    // The prediction in amber, the dip tinted red (away from the grid lines).
    const QColor line(image.pixel(g.FreqToX(2000), g.LevelToY(3)));
    EXPECT_GT(line.red(), 200);
    EXPECT_GT(line.green(), 120);
    EXPECT_LT(line.blue(), 80);
    const QColor dip(image.pixel(g.FreqToX(225), g.LevelToY(-14)));
    const QColor plain(image.pixel(g.FreqToX(450), g.LevelToY(-14)));
    // At the -14 dB row, 225 Hz lies inside the 200–250 Hz dip and 450 Hz outside it. Red minus
    // green must be more than 20 higher inside.
    EXPECT_GT(dip.red() - dip.green(), plain.red() - plain.green() + 20);

    curve->SetTraces({});
    // DrawnTraces is refilled on each render, so a render is needed to see the cleared traces.
    curve->render(&image);
    EXPECT_TRUE(curve->DrawnTraces().empty());
}

} // namespace
} // namespace kx
