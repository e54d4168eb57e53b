// Filter, band and bypass reports from the amplifier.
#include "tests/control_eq/eq_fixture.h"

#include "link/reply_records.h"
#include "ui/control_ops.h"

namespace kx::test {
namespace {

using ReadBackEq = EqFixture;

// Wraps a reply record as a posted message; wParam selects the report kind, which these tests use
// as 6 for a band, 5 for filters and 18 for bypass.
PostedMessage Message(uint32_t id, std::unique_ptr<MessageRecord> record)
{
    PostedMessage m;
    m.id = 1234;
    m.wParam = id;
    m.record = std::move(record);
    return m;
}

// Fills a band report for one scene, output and band.
std::unique_ptr<EqBandReply> BandReply(int scene, int channel, int band, int freq, float q, float gain)
{
    auto r = std::make_unique<EqBandReply>();
    r->scene = scene;
    r->channel = channel;
    r->band = band;
    r->freq = freq;
    r->q = q;
    r->gain = gain;
    return r;
}

TEST_F(ReadBackEq, BandsLandInTheAddressedSetAndRowOnly)
{
    // Band 4 is switched off and bypass is off, so the row's enable flag coming back as set shows
    // the report's effect.
    Live().channels[0].bypass = 0;
    Live().Bands(0)[4].enable = 0;
    PostedMessage m = Message(6, BandReply(0, 0, 4, 1234, 2.5f, -3.5f));
    manager->ReadDspEqValue(m);
    // The handler takes ownership of the record, leaving the message empty.
    EXPECT_EQ(m.record, nullptr);
    EXPECT_EQ(Live().Bands(0)[4], (EqBand{-3.5f, 2.5f, 1234, 1}));
    EXPECT_EQ(TextOf("eq_freq_4"), "1234");
    // Q shows two decimals, gain one, and the slider holds gain times ten: -3.5 dB gives -35.
    EXPECT_EQ(TextOf("eq_q_4"), "2.50");
    EXPECT_EQ(TextOf("eq_gain_4"), "-3.5");
    EXPECT_EQ(Value(Ctl("eq_slider_", 4)), -35);
    EXPECT_TRUE(IsSelected(Ctl("pt_enable_", 4)));

    // A stored scene's band: stored, the window untouched.
    m = Message(6, BandReply(3, 0, 5, 777, 1.0f, 2.0f));
    manager->ReadDspEqValue(m);
    EXPECT_EQ(manager->SceneSet(3)->Bands(0)[5].freq, 777);
    EXPECT_NE(TextOf("eq_freq_5"), "777");

    // Beyond the output's band count, or for no output: dropped.
    Live().channels[2].eqSize = 11;
    const ParameterSet before = Live();
    for (auto *r : {BandReply(0, 2, 30, 500, 1, 1).release(), BandReply(0, 9, 1, 500, 1, 1).release(),
                    BandReply(11, 0, 1, 500, 1, 1).release()}) {
        m = Message(6, std::unique_ptr<MessageRecord>(r));
        manager->ReadDspEqValue(m);
    }
    EXPECT_TRUE(Live() == before);
    EXPECT_TRUE(Drain().empty());  // a report is never answered with a command
}

TEST_F(ReadBackEq, FilterAndBypassOfTheCurrentOutputShow)
{
    auto f = std::make_unique<FilterReply>();
    f->channel = 0;
    // Type 2 and slope 4 are kept as sent.
    f->hpType = 2, f->hpFreq = 25000, f->hpSlope = 4;  // 25000 Hz is stored as 20 Hz
    f->lpType = 9, f->lpFreq = 5000, f->lpSlope = 2;   // type 9 becomes 1
    PostedMessage m = Message(5, std::move(f));
    manager->ReadDspEqValue(m);
    const Crossover &x = Live().channels[0].crossover;
    EXPECT_EQ(x.hp, CrossoverFilter(20, 2, 4));
    EXPECT_EQ(x.lp, CrossoverFilter(5000, 1, 2));
    // The controls show the stored values as list selections and text.
    EXPECT_EQ(CurSel(Ctl("hp_type")), 2);
    EXPECT_EQ(CurSel(Ctl("hp_slop")), 4);
    EXPECT_EQ(TextOf("lp_freq"), "5000Hz");

    auto b = std::make_unique<ChannelValueReply>();
    b->channel = 0;
    b->value = 0;
    // Kind 18 is the EQ bypass report; value 0 clears bypass on output 0.
    m = Message(18, std::move(b));
    manager->ReadDspEqValue(m);
    EXPECT_EQ(Live().channels[0].bypass, 0);
    // The button shows the skin's placeholder text for the bypass state.
    EXPECT_EQ(TextOf("btn_bypass"), "${bypass_eq}");
}

} // namespace
} // namespace kx::test
