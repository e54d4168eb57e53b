// Entry point: command line, log, skin, main window, event loop.
#include "app/main_wnd.h"
#include "app/startup.h"
#include "app/startup_prewarm.h"
#include "app/startup_probe.h"
#include "cli/cli_main.h"
#include "platform/log/diag_log.h"
#include "platform/product/product.h"
#include "platform/qt/close_signals.h"
#include "platform/qt/settings.h"
#include "ui/embedded_skin.h"
#include "ui/language_manager.h"
#include "ui/resource_manager.h"

#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstdio>

int main(int argc, char **argv)
{
    using namespace kx;
    NoteMainEntered();
    std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine cl = ParseCommandLine(args);
    switch (cl.action) {
    case CommandLine::Action::Help:
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("%s\n", VersionText().c_str());
        return 0;
    case CommandLine::Action::Usage:
        std::fprintf(stderr, "%s\n", UsageLine().c_str());
        return 2;
    case CommandLine::Action::Command:
        return cli::RunCommandLine(cl, argc, argv);  // no window
    case CommandLine::Action::Run:
        break;
    }

    StartLogIfMarked(QDir::currentPath().toStdString());

    QApplication app(argc, argv);
    const StartupPrewarm prewarm;
    // Wayland matches the window to its desktop entry and icon by this id.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kx::kAppId));
    // QApplication switched to the user's locale; texts, logs and files use a decimal point.
    std::setlocale(LC_NUMERIC, "C");

    MainWndOptions options;
    options.demo = cl.demo;
    options.demoOptions.firmwareMain = cl.demoFirmwareMain;
    options.demoOptions.firmwareSlave = cl.demoFirmwareSlave;
    options.demoOptions.updateMode = cl.demoUpdateMode;
    Settings settings(options.settingsPath);

    // A missing or empty skin is no error: the window then has no layout.
    const EmbeddedBlob skin = EmbeddedSkin();
    if (skin.size != 0) {
        const QString password = settings.ReadString(kSkinPasswordKey, kDefaultSkinPassword);
        if (!ResourceManager::Instance().LoadSkin(QByteArray::fromRawData(skin.data, qsizetype(skin.size)), password))
            KX_LOG("skin not loaded\n");
    }
    LanguageManager::Instance().SetFileReader(
        [](const QString &name, QByteArray &out) { return ResourceManager::Instance().ReadFile(name, out); });

    {
        CMainWnd wnd(options);
        if (wnd.CreateMainWindow()) {
            if (!InstallCloseSignals([&wnd] { wnd.CloseLikeCloseButton(); }))
                KX_LOG("SIGINT/SIGTERM will end the panel without its goodbye\n");
            if (!wnd.IsSecondInstance()) {
                ReportFirstPaint(&wnd);
                wnd.show();
                if (!cl.openFile.empty())
                    wnd.Controller().OpenProfileFile(cl.openFile);
            }
            app.exec();  // the panel's exit code is always 0
        }
    }
    diaglog::Close();
    return 0;
}
