// The measurement dialog on the main layout: a measurement imported and
// drawn, the prediction following an edit, a fit previewed and applied as
// one command per changed band, and the session kept beside a profile.
#include "tests/control_eq/eq_fixture.h"

#include "dialogs/auto_eq_wnd.h"
#include "ui/control_ops.h"

#include <QFile>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace kx::test {
namespace {

class AutoEq : public EqFixture {
protected:
    void SetUp() override
    {
        EqFixture::SetUp();
        dir = std::filesystem::path(testing::TempDir()) / "auto_eq_dialog";
        std::filesystem::create_directories(dir);
        // 80 dB with a 5 dB peak at 400 Hz.
        std::ofstream out(dir / "mid.frd");
        for (double f = 15; f <= 22000; f *= std::exp2(1.0 / 48.0)) {
            const double d = std::log2(f / 400.0) / 0.4;
            out << f << '\t' << 80.0 + 5.0 * std::exp(-d * d) << "\t0\n";
        }
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        EqFixture::TearDown();
    }

    // The dialog as the controller opens it, shown without its modal loop.
    std::unique_ptr<CAutoEqWnd> OpenDialog()
    {
        AutoEqDialogOps ops = manager->AutoEqOps();
        ops.chooseFile = [this](QWidget *) { return QString::fromStdString((dir / "mid.frd").string()); };
        auto dlg = std::make_unique<CAutoEqWnd>(wnd.get(), ops);
        EXPECT_TRUE(dlg->Prepare());
        dlg->show();
        return dlg;
    }

    QWidget *In(CAutoEqWnd &dlg, const char *name) { return dlg.GetPaintManager().FindControl(name); }

    const CurveTrace *Line(TraceKind kind) const
    {
        for (const CurveTrace &l : Curve()->Traces().lines)
            if (l.kind == kind)
                return &l;
        return nullptr;
    }

    // The output's band nearest 400 Hz, where the measurement peaks.
    int PeakBand()
    {
        int best = 0;
        const auto bands = Live().BandsInUse(0);
        for (int i = 0; i < int(bands.size()); ++i)
            if (std::fabs(std::log2(bands[size_t(i)].freq / 400.0)) < std::fabs(std::log2(bands[size_t(best)].freq / 400.0)))
                best = i;
        return best;
    }

    std::filesystem::path dir;
};

TEST_F(AutoEq, FitIsPreviewedThenSentAsOneCommandPerChangedBand)
{
    auto dlg = OpenDialog();
    EXPECT_EQ(Text(In(*dlg, "autoeq_output")), "CH1");
    QTest::mouseClick(In(*dlg, "import_btn"), Qt::LeftButton);
    EXPECT_EQ(Text(In(*dlg, "measure_path")), "mid.frd");
    ASSERT_NE(Line(TraceKind::Measured), nullptr);
    ASSERT_NE(Line(TraceKind::Predicted), nullptr);
    EXPECT_FALSE(In(*dlg, "apply_btn")->isEnabled());

    // Nothing is sent by a fit: it is shown.
    SetText(In(*dlg, "range_low"), "100");
    SetText(In(*dlg, "range_high"), "2000");
    QTest::mouseClick(In(*dlg, "fit_btn"), Qt::LeftButton);
    EXPECT_EQ(manager->AutoEq().Output(0)->lowHz, 100.0);
    ASSERT_NE(Line(TraceKind::Preview), nullptr);
    EXPECT_TRUE(In(*dlg, "apply_btn")->isEnabled());
    EXPECT_TRUE(Drain().empty());

    const std::vector<EqBand> before(Live().BandsInUse(0).begin(), Live().BandsInUse(0).end());
    QTest::mouseClick(In(*dlg, "apply_btn"), Qt::LeftButton);
    std::vector<Sent> expected{Expect(cmd::DSP_EQ_BYPASS(0, 0, 0, 0, std::vector<uint8_t>{0}))};
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const EqBand &now = Live().BandsInUse(0)[i];
        if (now == before[i])
            continue;
        ++changed;
        Sent s = Expect(cmd::DSP_EQ_CH(0, 0, 0, uint8_t(i), uint16_t(now.freq), now.eqFactor, now.eqGain));
        expected.push_back(s);
        EXPECT_LE(now.eqGain, 6.0f) << "band " << i;
    }
    EXPECT_GT(changed, 0);
    EXPECT_LT(Live().Bands(0)[size_t(PeakBand())].eqGain, -2.0f);  // the peak is cut
    EXPECT_EQ(Drain(), expected);
    EXPECT_FLOAT_EQ(Value(Ctl("eq_slider_", 15)) / 10.0f, Live().Bands(0)[15].eqGain);  // rows show it
    EXPECT_EQ(Line(TraceKind::Preview), nullptr);
    EXPECT_FALSE(In(*dlg, "apply_btn")->isEnabled());

    // Closed, the dialog takes nothing with it: the measurement stays drawn.
    QTest::mouseClick(In(*dlg, "cancel_btn"), Qt::LeftButton);
    EXPECT_NE(Line(TraceKind::Predicted), nullptr);
}

TEST_F(AutoEq, ThePredictionFollowsABandEditOnTheCurve)
{
    ASSERT_EQ(manager->AutoEq().ImportMeasurement(0, (dir / "mid.frd").string()), "");
    manager->UpdateEqualizer(-1);
    const CurveTrace before = *Line(TraceKind::Predicted);
    const int band = PeakBand();
    Live().Bands(0)[size_t(band)].freq = 400;
    SetValue(Ctl("eq_slider_", band), -60);  // -6 dB
    manager->SetEqSlider(band);
    const CurveTrace &after = *Line(TraceKind::Predicted);
    const auto &x = Live().curveX[0];
    const size_t at = size_t(std::lower_bound(x.begin(), x.end(), 400.0) - x.begin());
    EXPECT_NEAR(after.db[at], before.db[at] - 6.0, 0.2);
    EXPECT_EQ(after.db[at], Line(TraceKind::Measured)->db[at] + Live().curveY[0][at]);
}

TEST_F(AutoEq, TheSessionIsSavedBesideAProfileAndComesBackWithIt)
{
    ASSERT_EQ(manager->AutoEq().ImportMeasurement(0, (dir / "mid.frd").string()), "");
    manager->AutoEq().Output(0)->highHz = 5000;
    const QString profile = QString::fromStdString((dir / "car.spf").string());
    manager->SetProfileDialogs(profiles::ProfileFileDialogs([] { return 0; },
                                                            [&](const profiles::FileDialogRequest &) { return profile; }));
    manager->SaveSenceConfigToFile();
    ASSERT_TRUE(std::filesystem::exists(dir / "car.measure.json"));

    manager->AutoEq().Clear(0);
    manager->UpdateEqualizer(-1);
    EXPECT_TRUE(Curve()->Traces().Empty());
    manager->LoadSenceConfigFromFile();
    EXPECT_EQ(manager->AutoEq().Output(0)->highHz, 5000.0);
    EXPECT_NE(Line(TraceKind::Measured), nullptr);
}

// A save that fails leaves no session behind: it would belong to no file,
// or to an older file of that name.
TEST_F(AutoEq, ASaveThatFailsWritesNoSession)
{
    ASSERT_EQ(manager->AutoEq().ImportMeasurement(0, (dir / "mid.frd").string()), "");
    for (const char *name : {"car.spf", "car.wpf"}) {
        std::filesystem::create_directory(dir / name);   // where the file should go, a folder stands
        const QString profile = QString::fromStdString((dir / name).string());
        manager->SetProfileDialogs(profiles::ProfileFileDialogs(
            [] { return 0; }, [&](const profiles::FileDialogRequest &) { return profile; }));
        if (std::string(name).ends_with(".spf"))
            manager->SaveSenceConfigToFile();
        else
            manager->SaveWholeConfigToFile();
        EXPECT_FALSE(std::filesystem::exists(dir / "car.measure.json")) << name;
        std::filesystem::remove(dir / name);
    }
    // Written, the session follows.
    const QString profile = QString::fromStdString((dir / "car.wpf").string());
    manager->SetProfileDialogs(profiles::ProfileFileDialogs(
        [] { return 0; }, [&](const profiles::FileDialogRequest &) { return profile; }));
    manager->SaveWholeConfigToFile();
    EXPECT_TRUE(std::filesystem::exists(dir / "car.measure.json"));
}

} // namespace
} // namespace kx::test
