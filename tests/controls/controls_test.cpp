/*
 * Checks three controls by painting them into images and reading single pixels: the circular
 * progress ring, the colour attribute parser and the selectable button. Grab turns each widget
 * into an ARGB32 image so pixels compare as plain QRgb values. The button tests load the fixture
 * skin in SetUp before any button is built, and the strip test loads it again with its own
 * generated PNG strips. Paint loops are caught by an event filter that counts paint events while
 * the widget is shown.
 */
#include "controls/circle_progress.h"
#include "controls/color_attr.h"
#include "controls/sbutton.h"
#include "tests/support/wait.h"
#include "tests/ui/skin_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace kx {
namespace {

// Three distinct opaque colours, so every pixel of the swept ring, the rest of the ring and the
// window background can be told apart by exact comparison.
constexpr QRgb kBk = 0xFFFF0000, kFore = 0xFF00FF00, kWindow = 0xFF000000;

QImage Grab(QWidget &w)
{
    // Converting sets one pixel format, so pixel() returns comparable 0xAARRGGBB values whatever
    // format the grab produced.
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The pixel of the ring (radius 45 in a 100 x 100 control) at an angle
// measured clockwise from 3 o'clock, y pointing down.
QRgb RingAt(const QImage &img, double degrees)
{
    // Degrees to radians; 90 lands at (50, 95), the bottom of the ring, since y grows downwards.
    const double a = degrees * M_PI / 180.0;
    return img.pixel(int(std::lround(50 + 45 * std::cos(a))), int(std::lround(50 + 45 * std::sin(a))));
}

TEST(CircleProgress, SweepUsesTheValueItself)
{
    // The expected sweep is value / (max - min) * 360, not measured from min: 70 in 20..120 gives
    // 70 / 100 * 360 = 252, 1 in 0..7 gives 51.4, shown as 51, and the empty range 5..5 gives 0.
    const struct { int min, max, value, sweep; } cases[] = {
        {0, 100, 25, 90}, {20, 120, 70, 252}, {0, 100, 0, 0}, {0, 7, 1, 51}, {0, 100, 100, 360}, {5, 5, 5, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CCircleProgressUI::SweepDegrees(c.min, c.max, c.value), c.sweep)
            << c.min << ".." << c.max << " value " << c.value;
}

TEST(CircleProgress, PaintsARingFromTheBottomClockwise)
{
    CCircleProgressUI p;
    p.resize(100, 100);
    p.setPalette(QPalette(QColor::fromRgba(kWindow)));
    p.setAutoFillBackground(true);
    p.SetBkColor(kBk);
    p.SetForeColor(kFore);

    p.setRange(0, 100);
    // 25 of 100 sweeps 90 degrees from the bottom (90) to the left (180), so 100 and 170 fall
    // inside it and 80 and 190 outside.
    p.setValue(25);
    QImage img = Grab(p);
    EXPECT_EQ(RingAt(img, 100), kFore);   // just past the bottom
    EXPECT_EQ(RingAt(img, 170), kFore);   // just short of the left
    EXPECT_EQ(RingAt(img, 80), kBk);
    EXPECT_EQ(RingAt(img, 190), kBk);
    EXPECT_EQ(img.pixel(50, 50), 0xFFFFFFFFu);  // the white middle
    EXPECT_EQ(img.pixel(50, 15), 0xFFFFFFFFu);  // inside the 10-pixel ring
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            colours.insert(img.pixel(x, y));
    EXPECT_EQ(colours.size(), 4) << "plain edges: background, ring, fill, middle";

    p.setRange(20, 120);
    p.setValue(70);  // 252 degrees, not 180
    img = Grab(p);
    // The sweep starts at 90 and runs 252 degrees to 342, so 330 is covered and 350 is not; a
    // sweep of 180 would end at 270.
    EXPECT_EQ(RingAt(img, 90 + 240), kFore);
    EXPECT_EQ(RingAt(img, 90 + 260), kBk);

    p.setValue(20);
    p.setRange(0, 100);
    p.setValue(0);
    img = Grab(p);
    // Value 0 gives a sweep of 0, so every quarter of the ring shows the background colour.
    for (double deg : {0.0, 90.0, 180.0, 270.0})
        EXPECT_EQ(RingAt(img, deg), kBk) << deg;
}

TEST(ColorAttr, ReadsOneLeadingCharacterAndHex)
{
    // The first character is dropped whatever it is and the rest is read as hex; an empty or
    // non-hex string yields 0.
    EXPECT_EQ(ParseColorAttr("#FF2080C0"), 0xFF2080C0u);
    EXPECT_EQ(ParseColorAttr("$ff000000"), 0xFF000000u);
    EXPECT_EQ(ParseColorAttr(""), 0u);
    EXPECT_EQ(ParseColorAttr("#zz"), 0u);
}

class PaintCounter : public QObject {
public:
    explicit PaintCounter(int *count) : count_(count) {}
    // Counts paint events and returns false, so the widget still receives and handles each one.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++*count_;
        return false;
    }

private:
    int *count_;
};

class SButton : public ::testing::Test {
protected:
    // Builds a horizontal strip of 30 x 20 parts, one solid colour each, matching the 30 x 20
    // button so its centre pixel shows exactly one part.
    static QImage Strip(const std::vector<QColor> &parts)
    {
        QImage img(int(parts.size()) * 30, 20, QImage::Format_ARGB32);
        for (size_t i = 0; i < parts.size(); ++i)
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x)
                    img.setPixelColor(int(i) * 30 + x, y, parts[i]);
        return img;
    }
    void SetUp() override
    {
        test::LoadFixtureSkin();
    }
};

TEST_F(SButton, StripPartsFollowTheButtonState)
{
    // Three parts: normal, hot, pushed. Two parts: hot and pushed share the second.
    const std::map<std::string, QByteArray> strips = {
        {"images/strip3.png", [] {
             QByteArray b; QBuffer buf(&b); buf.open(QIODevice::WriteOnly);
             Strip({Qt::red, Qt::green, Qt::blue}).save(&buf, "PNG"); return b; }()},
        {"images/strip2.png", [] {
             QByteArray b; QBuffer buf(&b); buf.open(QIODevice::WriteOnly);
             Strip({Qt::red, Qt::green}).save(&buf, "PNG"); return b; }()},
    };
    // Loads the skin again with the generated PNG bytes under the paths the cases name.
    test::LoadFixtureSkin(strips);
    const struct {
        const char *strip;
        int count;
        QRgb normal, hot, pushed;
    } cases[] = {
        {"images/strip3.png", 3, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
        {"images/strip2.png", 2, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.strip);
        CSButtonUI b;
        b.resize(30, 20);
        b.setProperty("selectedstateimage", c.strip);
        b.setProperty("selectedstatecount", c.count);
        b.SetSelected(true);
        // (15, 10) is the centre of the button, inside whichever part of the strip is drawn.
        EXPECT_EQ(Grab(b).pixel(15, 10), c.normal);
        b.setAttribute(Qt::WA_UnderMouse, true);
        EXPECT_EQ(Grab(b).pixel(15, 10), c.hot);
        b.setDown(true);
        EXPECT_EQ(Grab(b).pixel(15, 10), c.pushed);
        b.SetSelected(false);  // the stock look again
        // Once unselected the strip no longer applies, so the pushed part's colour must be gone.
        EXPECT_NE(Grab(b).pixel(15, 10), c.pushed);
    }
}

TEST_F(SButton, SelectedLookAndStockLook)
{
    CSButtonUI plain;
    plain.resize(60, 24);
    plain.setText("A");
    const QImage stock = Grab(plain);
    plain.SetSelected(true);
    // Without any selected attribute, selecting the button changes nothing it paints.
    EXPECT_EQ(Grab(plain), stock) << "no selected attribute: the stock look";

    CSButtonUI coloured;
    coloured.resize(60, 24);
    coloured.setProperty("selectedbkcolor", "#FF2080C0");
    coloured.SetSelected(true);
    // (3, 3) is just inside the corner, clear of any text, where the selected background colour
    // shows.
    EXPECT_EQ(Grab(coloured).pixel(3, 3), 0xFF2080C0u);

    // Disabled keeps the selected state, nothing else.
    coloured.setDown(true);
    coloured.setEnabled(false);
    EXPECT_FALSE(coloured.isDown());
    EXPECT_TRUE(coloured.IsSelected());
    // GetInterface answers only to the control's own name, not to the base button's.
    EXPECT_EQ(coloured.GetInterface("SButton"), &coloured);
    EXPECT_EQ(coloured.GetInterface("Button"), nullptr);
}

TEST_F(SButton, HotTextColourLeavesThePaletteAlone)
{
    CSButtonUI b;
    b.resize(120, 40);
    // A large bold font gives the text enough solid pixels that at least one carries the exact hot
    // colour.
    QFont f = b.font();
    f.setPixelSize(30);
    f.setBold(true);
    b.setFont(f);
    b.setText("WW");
    b.setProperty("hottextcolor", "#FFFF00FF");
    const QColor stockText = b.palette().color(QPalette::ButtonText);
    b.setAttribute(Qt::WA_UnderMouse, true);

    // The count is reset after the first paint and the drained events, so only the paint requested
    // by update() and anything it triggers is counted.
    int paints = 0;
    PaintCounter counter(&paints);
    b.installEventFilter(&counter);
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    ASSERT_TRUE(test::WaitFor([&] { return paints > 0; }, "the first paint"));
    test::DrainPostedEvents();
    paints = 0;
    b.update();
    ASSERT_TRUE(test::WaitFor([&] { return paints > 0; }, "the asked-for paint"));
    // Another paint asked for from inside a paint comes two posted events
    // later (the deferred update, then its request); give it a few rounds.
    for (int round = 0; round < 4; ++round)
        test::DrainPostedEvents();
    EXPECT_EQ(paints, 1) << "painting the hot text must not ask for another paint";
    // The hot colour has to be applied while painting, without setting a palette that would mark
    // WA_SetPalette and change ButtonText.
    EXPECT_FALSE(b.testAttribute(Qt::WA_SetPalette)) << "the palette stays inherited";
    EXPECT_EQ(b.palette().color(QPalette::ButtonText), stockText);

    const QImage img = Grab(b);
    bool hotText = false;
    for (int y = 0; y < img.height() && !hotText; ++y)
        for (int x = 0; x < img.width() && !hotText; ++x)
            hotText = img.pixel(x, y) == 0xFFFF00FFu;
    EXPECT_TRUE(hotText) << "the text is drawn in the hot colour";
}

} // namespace
} // namespace kx
