#include "cli/cli_main.h"

#include "app/device_setup.h"
#include "cli/exit_status.h"
#include "cli/reporter.h"
#include "cli/session.h"
#include "platform/log/diag_log.h"
#include "platform/qt/settings.h"
#include "platform/qt/single_instance.h"
#include "platform/watcher/device_watcher.h"
#include "ui/embedded_skin.h"
#include "ui/language_manager.h"
#include "ui/resource_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace kx::cli {
namespace {

// The panel's texts, in English whatever the panel's language setting:
// what a script logs should not change with it.
void LoadTexts(const Settings &settings)
{
    const EmbeddedBlob skin = EmbeddedSkin();
    const QString password = settings.ReadString(kSkinPasswordKey, kDefaultSkinPassword);
    if (skin.size == 0 ||
        !ResourceManager::Instance().LoadSkin(QByteArray::fromRawData(skin.data, qsizetype(skin.size)), password)) {
        KX_LOG("skin not loaded: messages show their tokens\n");
        return;
    }
    LanguageManager &lm = LanguageManager::Instance();
    lm.SetFileReader([](const QString &name, QByteArray &out) { return ResourceManager::Instance().ReadFile(name, out); });
    if (!lm.AddLanguage("lan/lan_en.xml", "en"))
        KX_LOG("language en not registered\n");
}

// Qt's own warnings (a missing runtime folder, ...) go to the log, so
// standard error holds only the command's lines.
void QtMessageToLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    KX_LOG("Qt: %s\n", qUtf8Printable(message));
}

} // namespace

int RunCommandLine(const CommandLine &commandLine, int argc, char **argv)
{
    const ParsedRequest parsed = ParseRequest(commandLine.command);
    if (!parsed.request) {
        std::fprintf(stderr, "kx-dsp-audio: %s\n%s\n", parsed.error.c_str(), UsageLine().c_str());
        return Code(ExitStatus::Usage);
    }

    // Standard error carries the command's own lines; the log goes to its file only.
    diaglog::SetConsoleEcho(false);
    StartLogIfMarked(QDir::currentPath().toStdString());
    qInstallMessageHandler(QtMessageToLog);
    QCoreApplication app(argc, argv);
    // The application object switched to the user's locale; texts and files use a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    const Settings settings;
    LoadTexts(settings);
    Reporter report(std::cerr, false);

    // The panel's own lock: while it holds the amplifier a command would
    // fight it over the device; while a command runs, a panel started
    // meanwhile says that one is running and closes.
    SingleInstance instance;
    if (!instance.Acquire() && instance.AnotherRunning()) {
        report.Line(QStringLiteral("the panel (or another command) holds the amplifier; close it first"));
        diaglog::Close();
        return Code(ExitStatus::PanelRunning);
    }

    ExitStatus status;
    {
        DemoOptions demo;
        demo.firmwareMain = commandLine.demoFirmwareMain;
        demo.firmwareSlave = commandLine.demoFirmwareSlave;
        demo.updateMode = commandLine.demoUpdateMode;
        DeviceSetup device = commandLine.demo ? MakeDemoSetup(demo) : MakeUsbSetup();
        SessionOptions options;
        options.progressOverwrite = ::isatty(STDERR_FILENO) == 1;
        std::unique_ptr<DeviceWatcher> watcher;
        options.watchPlugs = [&](WindowHandle window) {
            if (device.IsDemo()) {
                device.PostPlugNoticesTo(window);  // the simulated amplifier raises its own notices
                return;
            }
            watcher.reset();
            if (window == kNoWindow)
                return;
            watcher = std::make_unique<DeviceWatcher>(window);
            if (!watcher->Start())  // it logs why
                watcher.reset();
        };
        status = RunRequest(*parsed.request, device.link, std::cout, std::cerr, options);
    }
    diaglog::Close();
    return Code(status);
}

} // namespace kx::cli
