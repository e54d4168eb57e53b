// How long the user waits, end to end, with the panel's main window against
// the simulated amplifier at its default latency (1 ms per report and
// direction, as a USB full-speed interrupt endpoint polls): start-up,
// plugging in, the initial read, scene recall and store, whole-configuration
// save and load, a scene profile sent to the amplifier, and one drag step on
// the curve. One table, each figure against its floor: every report on the
// wire costs 1 ms, so an exchange costs 2 ms, plus the fixed waits the
// program keeps (1 s after the initial read, 1 s before each stored scene is
// read, 20 s after a whole configuration went out).
//
//   bench_latency [--reps=N] [--long-reps=N] [--only=TEXT] [--log]
//
// --only runs the rows whose figure contains TEXT; --log runs the panel with
// its diagnostic log on (as "savelog.ini" does, console echo off). Run it offscreen
// (QT_QPA_PLATFORM=offscreen, the default here) or under xvfb-run; the
// table says which. The 1-minute load average is printed with it: on a busy
// machine every figure is late.
#include "app/main_wnd.h"
#include "bench/latency/startup_run.h"
#include "bench/support/answering_scene_view.h"
#include "bench/latency/wire_timer.h"
#include "control/edits/band_edits.h"
#include "curve/equalizer_widget.h"
#include "platform/log/diag_log.h"
#include "platform/qt/settings.h"
#include "profiles/file_dialogs.h"
#include "sim/sim_amplifier.h"
#include "ui/embedded_skin.h"
#include "ui/language_manager.h"
#include "ui/resource_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kx::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// CPU time of the calling thread (the GUI thread here), in ms.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// One line of the table.
struct Figure {
    std::string figure;
    bool target = false;       // a latency with a target instead of a wire floor
    double targetMs = 0;
    uint64_t writes = 0;       // reports written (one per exchange)
    uint64_t reads = 0;        // reports read
    double waitsInsideMs = 0;  // fixed waits between the first and the last exchange
    double waitsAfterMs = 0;   // fixed waits after the last exchange
    std::vector<double> measured, window, inside, guiCpu;
    std::string note;

    double FloorMs() const { return target ? targetMs : double(writes + reads) + waitsInsideMs + waitsAfterMs; }
};

// Runs the event loop until `done` holds; false after `limitMs`.
bool Pump(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    // Wakes the loop every millisecond whatever else happens: the end of a
    // transfer thread posts nothing, and a coarser tick would be counted
    // against the panel.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The panel's main window on a simulated amplifier whose every handle is timed.
struct Panel {
    QTemporaryDir dir;
    std::shared_ptr<WireStats> stats = std::make_shared<WireStats>();
    std::vector<QString> tips;
    QString chosenFile;   // what the profile choosers answer
    std::unique_ptr<CMainWnd> wnd;

    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    EqualizerManager &Eq() { return wnd->Controller(); }

    bool Start()
    {
        MainWndOptions o;
        o.settingsPath = Path("varnel.ini");
        o.lockDir = dir.path();
        o.markerDir = dir.path();
        o.demo = true;
        o.demoOptions.statePath = Path("demo-amplifier.json");
        o.watchDevices = false;
        o.showTips = [this](QWidget *, const QString &text) { tips.push_back(text); };
        o.askQuestion = [](QWidget *, const QString &) { return 1; };
        o.askChoice = [](QWidget *, const QString &, const QString &, const QString &) { return 1; };
        o.askThree = [](QWidget *, const QString &, const std::array<QString, 3> &) { return 1; };
        o.startProgram = [](const QStringList &) { return false; };
        o.wrapDevice = [this](HidDeviceFactory inner) { return TimedFactory(std::move(inner), stats); };
        wnd = std::make_unique<CMainWnd>(o);
        if (!wnd->CreateMainWindow())
            return false;
        wnd->show();
        Eq().SetProfileDialogs(profiles::ProfileFileDialogs(
            [] { return 0; }, [this](const profiles::FileDialogRequest &) { return chosenFile; }));
        return Pump([this] { return Usable(); }, 20000);
    }

    // Connected, no busy window, nothing talking to the amplifier.
    bool Usable()
    {
        return Eq().Connected() && !wnd->LoadingWindow() && !Eq().ReadThreadRunning() && !Eq().SceneWorkRunning() &&
               !Eq().TuningSwitchRunning();
    }
    bool Idle() { return !wnd->LoadingWindow() && !Eq().ReadThreadRunning() && !Eq().SceneWorkRunning(); }

    // Times one user action from `act` until the panel is usable again.
    template <typename Act>
    bool Measure(Figure &row, Act act, int limitMs)
    {
        Pump([] { return false; }, 30);   // what the last row left in the queue
        stats->Reset();
        const Clock::time_point t0 = Clock::now();
        const double cpu0 = ThreadCpuMs();
        if (!act())
            return false;
        if (!Pump([this] { return Usable(); }, limitMs))
            return false;
        row.measured.push_back(MsSince(t0));
        row.guiCpu.push_back(ThreadCpuMs() - cpu0);
        row.window.push_back(stats->WindowMs());
        row.inside.push_back(stats->InsideMs());
        row.writes = stats->writes.load();
        row.reads = stats->reads.load();
        return true;
    }
};

void PrintTable(const std::vector<Figure> &rows, double loadBefore, double loadAfter)
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("\nplatform %s, simulated amplifier at 1 ms per report and direction; load average %.2f before, "
                "%.2f after\n",
                platform ? platform : "(default)", loadBefore, loadAfter);
    std::printf("%-44s %6s %10s %11s %6s %9s %9s %9s %8s  %s\n", "figure", "exch", "floor ms", "measured ms",
                "ratio", "device ms", "gaps ms", "around ms", "GUI cpu", "runs");
    for (const Figure &r : rows) {
        if (r.measured.empty()) {
            std::printf("%-44s %s\n", r.figure.c_str(), r.note.empty() ? "not measured" : r.note.c_str());
            continue;
        }
        const double m = Median(r.measured);
        const double floor = r.FloorMs();
        if (r.target) {
            std::printf("%-44s %6s %10s %11.2f %6.2f %9s %9s %9s %8s  %zu%s%s\n", r.figure.c_str(), "-",
                        ("<= " + std::to_string(int(r.targetMs))).c_str(), m, m / floor, "-", "-", "-", "-",
                        r.measured.size(), r.note.empty() ? "" : "  ", r.note.c_str());
            continue;
        }
        const double window = Median(r.window), inside = Median(r.inside);
        const double gaps = window - inside - r.waitsInsideMs;
        const double around = m - window - r.waitsAfterMs;
        const std::string cpu = r.guiCpu.empty() ? "-" : std::to_string(int(Median(r.guiCpu) + 0.5));
        std::printf("%-44s %6llu %10.1f %11.1f %6.3f %9.1f %9.1f %9.1f %8s  %zu%s%s\n", r.figure.c_str(),
                    static_cast<unsigned long long>(r.writes), floor, m, m / floor, inside, gaps, around,
                    cpu.c_str(), r.measured.size(), r.note.empty() ? "" : "  ", r.note.c_str());
    }
    std::printf("\nexch: reports written (one per exchange); floor: 1 ms per report written or read plus the fixed "
                "waits;\ndevice: time inside the handle's write and read calls (the simulated wire, its timers "
                "included);\ngaps: the panel's own time between the first and the last exchange; around: its time "
                "before the\nfirst and after the last exchange (thread start, busy window, refreshing the window); "
                "GUI cpu:\nCPU time of the GUI thread meanwhile (ms).\n");
}

// --- rows ---

Figure StartupRow(int reps)
{
    Figure row;
    row.figure = "start-up to first painted main window";
    row.target = true;
    row.targetMs = 100;
    QTemporaryDir home;
    std::vector<double> sinceExec, cpu, guiCpu;
    QString error;
    // The first start creates the settings and the demo state; not counted.
    (void)StartPanelOnce(QString::fromLatin1(KX_PANEL_EXECUTABLE), home.path(), error);
    for (int i = 0; i < reps; ++i) {
        const std::optional<StartupSample> s = StartPanelOnce(QString::fromLatin1(KX_PANEL_EXECUTABLE), home.path(), error);
        if (!s) {
            row.note = "failed: " + error.toStdString();
            row.measured.clear();
            return row;
        }
        row.measured.push_back(s->sinceMainMs);
        sinceExec.push_back(s->sinceExecMs);
        cpu.push_back(s->cpuMs);
        guiCpu.push_back(s->guiCpuMs);
    }
    char note[160];
    std::snprintf(note, sizeof note, "after main(); %.1f ms after exec; CPU %.1f ms, GUI thread %.1f ms",
                  Median(sinceExec), Median(cpu), Median(guiCpu));
    row.note = note;
    return row;
}

Figure PlugInRow(Panel &p, int reps, Figure &initialRead)
{
    Figure row;
    row.figure = "plug-in to connected and read back";
    row.waitsAfterMs = 1000;   // the read thread's pause after the read
    initialRead.figure = "initial read (first to last exchange)";
    sim::SimulatedAmplifier &amp = *p.wnd->Device().demo;
    for (int i = 0; i < reps; ++i) {
        amp.Unplug();
        if (!Pump([&] { return !p.Eq().Link().IsOpen() && p.Idle(); }, 5000))
            break;
        if (!p.Measure(row, [&] { amp.Plug(); return true; }, 20000))
            break;
        initialRead.measured.push_back(row.window.back());
        initialRead.window.push_back(row.window.back());
        initialRead.inside.push_back(row.inside.back());
    }
    initialRead.writes = row.writes;
    initialRead.reads = row.reads;
    return row;
}

Figure RecallRow(Panel &p, int reps)
{
    Figure row;
    row.figure = "scene recall (scene 3)";
    AnsweringSceneView view(p.wnd->GetHWND());   // the main window shows the busy window
    for (int i = 0; i < reps; ++i)
        if (!p.Measure(row, [&] { return p.Eq().RecallScene(3, view); }, 20000))
            break;
    return row;
}

Figure StoreRow(Panel &p, int reps)
{
    Figure row;
    row.figure = "scene store (scene 4)";
    AnsweringSceneView view(p.wnd->GetHWND());   // the main window shows the busy window
    for (int i = 0; i < reps; ++i)
        if (!p.Measure(row, [&] { return p.Eq().StoreScene(4, view); }, 20000))
            break;
    return row;
}

Figure WholeSaveRow(Panel &p, int reps)
{
    Figure row;
    row.figure = "whole configuration saved from the amplifier";
    row.waitsInsideMs = 10 * 1000;   // before each stored scene is read
    p.chosenFile = p.Path("whole.wpf");
    for (int i = 0; i < reps; ++i) {
        const size_t tipsBefore = p.tips.size();
        if (!p.Measure(row, [&] { p.Eq().SaveWholeConfigToFile(); return true; }, 60000))
            break;
        if (p.tips.size() == tipsBefore || !p.tips.back().contains(QStringLiteral("profile_save_ok"))) {
            row.note = "the file was not written";
            break;
        }
    }
    return row;
}

Figure WholeLoadRow(Panel &p, int reps)
{
    Figure row;
    row.figure = "whole configuration loaded into the amplifier";
    row.waitsAfterMs = 20000;   // the amplifier writes its flash meanwhile
    p.chosenFile = p.Path("whole.wpf");
    for (int i = 0; i < reps; ++i)
        if (!p.Measure(row, [&] { p.Eq().LoadWholeConfigFromFile(); return p.Eq().SceneWorkRunning(); }, 90000))
            break;
    return row;
}

Figure ProfileLoadRow(Panel &p, int reps)
{
    Figure row;
    row.figure = "scene profile loaded into the amplifier";
    p.chosenFile = p.Path("scene.spf");
    p.Eq().SaveSenceConfigToFile();
    for (int i = 0; i < reps; ++i)
        if (!p.Measure(row, [&] { p.Eq().LoadSenceConfigFromFile(); return p.Eq().SceneWorkRunning(); }, 20000))
            break;
    return row;
}

// A/B: the live set switched to the other stored tuning, with one output's
// bands different (every band in use, +1 dB against -1 dB), from the recall
// until the amplifier has answered every command. The floor is that command
// count's reports.
Figure AbSwitchRow(Panel &p, int reps)
{
    Figure row;
    row.figure = "A/B switch, one output's bands different";
    ParameterSet &live = p.Eq().Live();
    auto tune = [&](float db) {
        live.currOutChannel = 0;
        for (int band = 0; band < live.BandCount(0); ++band) {
            const EqBand &b = live.Bands(0)[size_t(band)];
            p.Eq().Apply(edits::EditBand(live, band, edits::LimitEditedBand(live, 0, band, b.freq, b.eqFactor, db),
                                         edits::BandEditFrom::Row));
        }
        return Pump([&] { return p.Usable() && !p.Eq().Link().EditsPending(); }, 10000);
    };
    if (!tune(1.0f)) {
        row.note = "the first tuning did not reach the amplifier";
        return row;
    }
    p.Eq().StoreTuning(0);
    if (!tune(-1.0f)) {
        row.note = "the second tuning did not reach the amplifier";
        return row;
    }
    p.Eq().StoreTuning(1);
    for (int i = 0; i < reps; ++i)
        if (!p.Measure(row, [&] { return p.Eq().RecallTuning(i % 2); }, 10000))
            break;
    return row;
}

Figure DragRow(Panel &p, int steps)
{
    Figure row;
    row.figure = "drag step on the curve (move to repaint)";
    row.target = true;
    row.targetMs = 1;
    // A loaded output, as the curve benchmark has it: both filters at
    // order 8, every band boosted or cut, two other outputs' curves shown.
    ParameterSet &set = p.Eq().Live();
    const int out = set.currOutChannel;
    set.channels[size_t(out)].bypass = 0;
    set.channels[size_t(out)].crossover.hp.SetSlope(8);
    set.channels[size_t(out)].crossover.hp.SetFrequency(80);
    set.channels[size_t(out)].crossover.lp.SetSlope(8);
    set.channels[size_t(out)].crossover.lp.SetFrequency(8000);
    int i = 0;
    for (EqBand &b : set.Bands(out)) {
        b.eqGain = float((i % 2 ? -1 : 1) * (1 + i % 9));
        ++i;
    }
    set.showOutChEqualizer[size_t((out + 1) % kOutputCount)] = 1;
    set.showOutChEqualizer[size_t((out + 2) % kOutputCount)] = 1;
    p.Eq().RefreshBandEditors();
    p.Eq().UpdateEqualizer(-1);
    Pump([] { return false; }, 30);
    auto *curve = p.wnd->GetPaintManager().FindControl<UIEqualizer>(QStringLiteral("equalizer"));
    if (!curve || curve->BandCount() < 18) {
        row.note = "the main window has no curve with 18 bands";
        return row;
    }
    auto mouse = [curve](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), curve->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(curve, &e);
    };
    const PixelPoint band = curve->BandPoint(17);
    const QPoint at(band.x, band.y);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    for (int i = 0; i < steps; ++i) {
        const Clock::time_point t0 = Clock::now();
        // Two levels in turn, so every step is an edit; then the frame the window asked for.
        mouse(QEvent::MouseMove, at + QPoint(0, i % 2 ? -20 : -40), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        row.measured.push_back(MsSince(t0));
        // Lets the worker's replies in between steps, as a real drag does.
        QCoreApplication::processEvents();
    }
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    Pump([] { return false; }, 50);
    char note[64];
    std::snprintf(note, sizeof note, "median of %d steps", steps);
    row.note = note;
    return row;
}

int IntOption(int argc, char **argv, const char *name, int fallback)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(prefix, 0) == 0)
            return std::atoi(argv[i] + prefix.size());
    return fallback;
}

std::string TextOption(int argc, char **argv, const char *name)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(prefix, 0) == 0)
            return argv[i] + prefix.size();
    return {};
}

} // namespace
} // namespace kx::bench

int main(int argc, char **argv)
{
    using namespace kx;
    using namespace kx::bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int reps = std::max(1, IntOption(argc, argv, "reps", 7));
    const int longReps = std::max(1, IntOption(argc, argv, "long-reps", 3));
    const std::string only = TextOption(argc, argv, "only");
    auto wanted = [&](const char *figure) { return only.empty() || std::string(figure).find(only) != std::string::npos; };

    const double loadBefore = LoadAverage();
    std::vector<Figure> rows;
    // Before this process makes a window of its own: the panel starts alone.
    if (wanted("start-up"))
        rows.push_back(StartupRow(reps));

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const EmbeddedBlob skin = EmbeddedSkin();
    if (skin.size == 0 ||
        !ResourceManager::Instance().LoadSkin(QByteArray::fromRawData(skin.data, qsizetype(skin.size)),
                                              QString::fromLatin1(kDefaultSkinPassword))) {
        std::fprintf(stderr, "bench_latency: the linked skin archive did not load\n");
        return 1;
    }
    LanguageManager::Instance().SetFileReader(
        [](const QString &name, QByteArray &out) { return ResourceManager::Instance().ReadFile(name, out); });

    Panel panel;
    const bool logOn = std::find(argv + 1, argv + argc, std::string("--log")) != argv + argc;
    if (logOn) {
        diaglog::SetConsoleEcho(false);
        if (!diaglog::Start(panel.Path("save.log").toStdString())) {
            std::fprintf(stderr, "bench_latency: the log file cannot be opened\n");
            return 1;
        }
    }
    if (!panel.dir.isValid() || !panel.Start()) {
        std::fprintf(stderr, "bench_latency: the panel did not connect to the simulated amplifier\n");
        return 1;
    }
    Figure initialRead;
    if (wanted("plug-in") || wanted("initial read")) {
        rows.push_back(PlugInRow(panel, reps, initialRead));
        rows.push_back(initialRead);
    }
    if (wanted("scene recall"))
        rows.push_back(RecallRow(panel, reps));
    if (wanted("scene store"))
        rows.push_back(StoreRow(panel, reps));
    // The save writes the file the load sends.
    if (wanted("whole configuration"))
        rows.push_back(WholeSaveRow(panel, longReps));
    if (wanted("whole configuration loaded"))
        rows.push_back(WholeLoadRow(panel, longReps));
    if (wanted("scene profile"))
        rows.push_back(ProfileLoadRow(panel, reps));
    if (wanted("A/B"))
        rows.push_back(AbSwitchRow(panel, reps));
    if (wanted("drag"))
        rows.push_back(DragRow(panel, IntOption(argc, argv, "drag-steps", 400)));

    PrintTable(rows, loadBefore, LoadAverage());
    if (logOn)
        std::printf("diagnostic log on (file only)\n");
    panel.wnd->Controller().DisconnectDevice();
    panel.wnd.reset();
    return 0;
}
