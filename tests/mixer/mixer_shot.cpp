// Grabs the input mixer, as the panel builds it, into a PNG for
// docs/screenshots (not a test). The live set holds a little routing so
// the picture shows levels, phases, a bridge and a second source.
//
//   mixer_shot <en|ru|cn> <scale %> <source 0..8> <out.png>
#include "control/equalizer_manager.h"
#include "dialogs/mixer_wnd.h"
#include "platform/qt/settings.h"
#include "sim/sim_amplifier.h"
#include "ui/embedded_skin.h"
#include "ui/language_manager.h"
#include "ui/resource_manager.h"
#include "ui/skin_pass.h"

#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdio>

// Builds the mixer window over a simulated amplifier and saves it as a PNG once shown; exit code 2
// means wrong arguments, and 1 means the skin, language, window build or save failed.
int main(int argc, char **argv)
{
    using namespace kx;
    QApplication app(argc, argv);
    // On Unix, QApplication adopts the environment's locale, so numeric formatting is set back to
    // C after it to keep decimal points as dots.
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 5) {
        std::fprintf(stderr, "usage: mixer_shot <en|ru|cn> <scale %%> <source> <out.png>\n");
        return 2;
    }
    const QString lan = argv[1];
    // Converts the scale percent to DPI from a base of 96: 150 gives 144, and 125 gives 120.
    const int dpi = QString(argv[2]).toInt() * 96 / 100;
    const int source = QString(argv[3]).toInt();

    const EmbeddedBlob skin = EmbeddedSkin();
    if (!ResourceManager::Instance().LoadSkin(QByteArray::fromRawData(skin.data, qsizetype(skin.size)),
                                              kDefaultSkinPassword)) {
        std::fprintf(stderr, "skin not loaded\n");
        return 1;
    }
    LanguageManager &lm = LanguageManager::Instance();
    lm.SetFileReader([](const QString &name, QByteArray &out) { return ResourceManager::Instance().ReadFile(name, out); });
    // Any code other than cn or ru falls back to the English file.
    const QString file = lan == "cn" ? "lan/lan_cn.xml" : lan == "ru" ? "lan/lan_ru.xml" : "lan/lan_en.xml";
    if (!lm.AddLanguage(file, lan)) {
        std::fprintf(stderr, "no language %s\n", argv[1]);
        return 1;
    }

    LinkOptions options;
    options.deviceFactory = sim::SimulatedAmplifier::Create()->Factory();
    EqualizerManager eq(std::move(options));
    ParameterSet &live = eq.Live();
    live.source = source;
    const int levels[8] = {100, 88, 94, 84, 70, 94, 90, 90};
    for (int o = 0; o < 8; ++o) {
        // Outputs 0..5 each take one input, row 0 on even outputs and row 1 on odd ones, while
        // outputs 6 and 7 take both; each row is 6 below the one above, so output 0, row 2 holds
        // 88.
        live.inputs[size_t(source)][size_t(o)] = o >= 6 ? 0b11 : (1 << (o % 2));
        for (int r = 0; r < 6; ++r)
            live.inputMixVolume[size_t(source)][size_t(r)][size_t(o)] = levels[o] - 6 * r;
    }
    live.crossPhase[size_t(source)][0][3] = 1;
    live.inMixPhase[size_t(source)][1] = 1;
    live.bridge[3] = 1;
    live.csmViceSource[size_t(source)][0] = 7;
    live.csmViceCh[size_t(source)][0] = 0;
    live.csmViceGain[size_t(source)][0] = -6;

    QWidget owner;
    owner.setProperty(kDpiProperty, dpi);
    CMixerWnd mixer(&owner, source, eq);
    if (!mixer.Prepare()) {
        std::fprintf(stderr, "mixer not built\n");
        return 1;
    }
    mixer.show();
    // The grab waits 300 ms so the shown window has been laid out and painted; the save result
    // becomes the exit code that exec returns.
    QTimer::singleShot(300, [&] {
        const bool ok = mixer.grab().save(argv[4]);
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
