// One drag step on the equaliser curve, end to end, offscreen at the main
// window's size: a mouse move on a captured band point -> the controller
// stores and propagates the band and queues its command -> the response is
// recomputed -> the window paints what the step marked as changed (the
// curve, the band's editors) into its backing store, as the event loop
// would right after the move.
//
// The siblings split that time: the step without the repaint, and a repaint
// of the whole curve.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <clocale>
#include <cstdio>
#include <memory>

#include "control/equalizer_manager.h"
#include "controls/control_factory.h"
#include "curve/equalizer_widget.h"
#include "platform/qt/settings.h"
#include "sim/sim_amplifier.h"
#include "ui/embedded_skin.h"
#include "ui/resource_manager.h"
#include "ui/window_impl_base.h"

namespace {

constexpr int kMainWidth = 1230, kMainHeight = 650;

class MainLayoutWnd : public kx::WindowImplBase {
public:
    QString GetWindowClassName() const override { return "MainWnd"; }
    QString GetSkinFile() const override { return "XML_MAIN"; }
    void Notify(kx::TNotifyUI &msg) override
    {
        if (const auto *edit = std::any_cast<kx::CurveEdit>(&msg.detail); manager && edit)
            manager->EqualizerCallback(*edit);
    }
    kx::EqualizerManager *manager = nullptr;

protected:
    QWidget *CreateControl(const QString &cls, QWidget *parent) override { return kx::CreateCustomControl(cls, parent); }
};

struct Panel {
    std::shared_ptr<kx::sim::SimulatedAmplifier> amp = kx::sim::SimulatedAmplifier::Create();
    std::unique_ptr<kx::EqualizerManager> manager;
    MainLayoutWnd wnd;
    kx::UIEqualizer *curve = nullptr;
    QPoint point;

    Panel()
    {
        kx::sim::SimFaults faults;
        faults.readLatencyMs = faults.writeLatencyMs = 0;
        amp->SetFaults(faults);
        kx::LinkOptions options;
        options.deviceFactory = amp->Factory();
        manager = std::make_unique<kx::EqualizerManager>(std::move(options));
        if (!wnd.Create(nullptr, "bench", 0, 0, kMainWidth, kMainHeight))
            return;
        wnd.manager = manager.get();
        manager->Init(&wnd.GetPaintManager(), wnd.GetHWND());
        if (manager->Link().Open())
            manager->Link().EnableQueue();
        // A loaded output: both filters at order 8, every band boosted or cut,
        // two other outputs' curves shown.
        kx::ParameterSet &set = manager->Live();
        set.channels[0].bypass = 0;
        set.channels[0].crossover.hp.SetSlope(8);
        set.channels[0].crossover.hp.SetFrequency(80);
        set.channels[0].crossover.lp.SetSlope(8);
        set.channels[0].crossover.lp.SetFrequency(8000);
        int i = 0;
        for (kx::EqBand &b : set.Bands(0)) {
            b.eqGain = float((i % 2 ? -1 : 1) * (1 + i % 9));
            ++i;
        }
        set.showOutChEqualizer[1] = set.showOutChEqualizer[2] = 1;
        wnd.show();
        manager->RefreshBandEditors();
        manager->UpdateEqualizer(-1);
        curve = wnd.GetPaintManager().FindControl<kx::UIEqualizer>("equalizer");
        QApplication::processEvents();
        if (!curve)
            return;
        const kx::PixelPoint p = curve->BandPoint(17);
        point = QPoint(p.x, p.y);
        Mouse(QEvent::MouseButtonPress, point, Qt::LeftButton);
    }
    ~Panel()
    {
        if (curve)
            Mouse(QEvent::MouseButtonRelease, point, Qt::NoButton);
        manager->Link().DisableQueue();
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(at), curve->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(curve, &e);
    }
    // Alternates between two levels so every step is an edit.
    void Step(int n) { Mouse(QEvent::MouseMove, point + QPoint(0, n % 2 ? -20 : -40), Qt::LeftButton); }
};

// Built on first use and destroyed by main while the application still
// exists: widgets must not outlive QApplication.
std::unique_ptr<Panel> g_panel;

Panel &ThePanel()
{
    if (!g_panel)
        g_panel = std::make_unique<Panel>();
    return *g_panel;
}

void BM_DragStep(benchmark::State &state)
{
    Panel &p = ThePanel();
    if (!p.curve) {
        state.SkipWithError("main layout without the curve");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        p.Step(n++);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

void BM_DragStepWithoutRepaint(benchmark::State &state)
{
    Panel &p = ThePanel();
    if (!p.curve) {
        state.SkipWithError("main layout without the curve");
        return;
    }
    int n = 0;
    for (auto _ : state)
        p.Step(n++);
    p.curve->repaint();
}
BENCHMARK(BM_DragStepWithoutRepaint)->Unit(benchmark::kMicrosecond);

void BM_CurveRepaint(benchmark::State &state)
{
    Panel &p = ThePanel();
    if (!p.curve) {
        state.SkipWithError("main layout without the curve");
        return;
    }
    for (auto _ : state)
        p.curve->repaint();
}
BENCHMARK(BM_CurveRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const kx::EmbeddedBlob skin = kx::EmbeddedSkin();
    if (skin.size == 0 || !kx::ResourceManager::Instance().LoadSkin(
                              QByteArray::fromRawData(skin.data, qsizetype(skin.size)), kx::kDefaultSkinPassword)) {
        std::fprintf(stderr, "bench_curve_drag: the linked skin archive did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_panel.reset();
    return 0;
}
