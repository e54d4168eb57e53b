/*
 * Builds the panel's main window around the controller. The constructor picks the device (demo or
 * USB, optionally wrapped), fills in the default dialog callbacks that tests did not supply, and
 * routes simulated plug notices to this window. InitWindow then loads the layout, languages and
 * display scale, hands the controller its hooks and questions, checks for another running copy,
 * and only then makes the first connection and starts watching devices. Notify turns each skin
 * message into a Notification for the router. At most one pop-up menu is open at a time, and
 * OnClose tears everything down in a fixed order.
 */
#include "app/main_wnd.h"

#include "app/msg_wnd.h"
#include "control/edits/role_rules.h"
#include "controls/control_factory.h"
#include "curve/equalizer_widget.h"
#include "dialogs/loading_wnd.h"
#include "dialogs/mixer_wnd.h"
#include "dialogs/msg_checkbox_wnd.h"
#include "dialogs/version_labels.h"
#include "model/speaker_roles.h"
#include "platform/log/diag_log.h"
#include "platform/product/product.h"
#include "platform/qt/single_instance.h"
#include "platform/watcher/device_watcher.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"
#include "ui/menu_wnd.h"
#include "ui/resource_manager.h"
#include "ui/notify.h"
#include "ui/screens.h"
#include "update/force_update_wnd.h"
#include "update/update_fw_wnd.h"
#include "update/update_settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCursor>
#include <QKeySequence>
#include <QProcess>
#include <QShortcut>

namespace kx {

namespace {

// The wrapper is applied after the demo or USB choice, so a timing wrapper sees either handle
// maker.
DeviceSetup MakeDevice(const MainWndOptions &options)
{
    DeviceSetup setup = options.demo ? MakeDemoSetup(options.demoOptions) : MakeUsbSetup();
    if (options.wrapDevice)
        setup.link.deviceFactory = options.wrapDevice(std::move(setup.link.deviceFactory));
    return setup;
}

} // namespace

void CMainPage::Notify(TNotifyUI &msg)
{
    if (msg.sType == QLatin1String(DUI_MSGTYPE_CLICK))
        KX_LOG("OnClick\n");
    else if (msg.sType == QLatin1String(DUI_MSGTYPE_SELECTCHANGED))
        KX_LOG("OnSelectChanged\n");
    else if (msg.sType == QLatin1String(DUI_MSGTYPE_ITEMCLICK))
        KX_LOG("OnItemClick\n");
}

// The initialiser order matters: device_ is built from options_, and manager_ from device_.link,
// matching the header's member order.
CMainWnd::CMainWnd(MainWndOptions options)
    : WindowImplBase(nullptr),
      options_(std::move(options)),
      settings_(options_.settingsPath),
      device_(MakeDevice(options_)),
      manager_(device_.link)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // A static library's self-registration is not linked in by itself.
    RegisterCurveControl();
    if (!options_.showTips)
        options_.showTips = [](QWidget *owner, const QString &text) {
            // Only the first button has a label and the count is 1, so the box shows a single
            // confirm button.
            const QString buttons[3] = {QStringLiteral("${confirm}"), {}, {}};
            CMsgWnd::MessageBox(owner, QStringLiteral("${tips}"), text, buttons, 1);
        };
    if (!options_.askQuestion)
        options_.askQuestion = [](QWidget *owner, const QString &text) {
            return CMsgWnd::MessageBox(owner, QStringLiteral("${tips}"), text);
        };
    if (!options_.askChoice)
        options_.askChoice = [](QWidget *owner, const QString &text, const QString &first, const QString &second) {
            return CMsgCheckBoxWnd::OpenChoice(owner, QStringLiteral("${tips}"), text, first, second);
        };
    if (!options_.askThree)
        options_.askThree = [](QWidget *owner, const QString &text, const std::array<QString, 3> &buttons) {
            return CMsgWnd::MessageBox(owner, QStringLiteral("${tips}"), text, buttons.data(), 3);
        };
    if (!options_.startProgram)
        options_.startProgram = [](const QStringList &arguments) {
            return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
        };
    // A password supplied by the caller wins; an empty one is read from the settings, with the
    // built-in default as fallback.
    if (options_.update.password.empty())
        options_.update.password =
            settings_.ReadString(kFirmwarePasswordKey, QString::fromLatin1(kDefaultFirmwarePassword)).toStdString();
    // Appended, so entries the caller set stay; in USB mode nothing is added.
    options_.update.toolEnvironment += device_.ToolEnvironment();
    // Has effect in demo mode only; with USB the call returns at once.
    device_.PostPlugNoticesTo(GetHWND());
    if (device_.IsDemo()) {
        // Lets a newcomer see what pulling the USB cable does.
        auto *plug = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+U")), this);
        plug->setContext(Qt::ApplicationShortcut);  // also while a dialog is open
        connect(plug, &QShortcut::activated, this, [this] { device_.TogglePlugged(); });
        // ... and what the panel does when the amplifier's processor goes off
        // (it reports so with its next answer).
        auto *dspOff = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")), this);
        dspOff->setContext(Qt::ApplicationShortcut);
        connect(dspOff, &QShortcut::activated, this, [this] { device_.ReportDspOff(); });
    }
}

// The plug listener is cleared first, because the simulator may call it from another thread and
// would otherwise post to a destroyed window.
CMainWnd::~CMainWnd()
{
    device_.PostPlugNoticesTo(kNoWindow);
    menu_.reset();
}

bool CMainWnd::CreateMainWindow()
{
    if (!Create(nullptr, QString::fromLatin1(kMainWindowTitle), 0, 0, kMainWindowWidth, kMainWindowHeight))
        return false;
    CenterWindow();
    return true;
}

int CMainWnd::Dpi() const
{
    return const_cast<CMainWnd *>(this)->GetPaintManager().GetDPI();
}

QWidget *CMainWnd::CreateControl(const QString &className, QWidget *parent)
{
    return CreateCustomControl(className, parent);
}

void CMainWnd::InitWindow()
{
    CPaintManagerUI &pm = GetPaintManager();
    // 1. the channel settings page
    if (QWidget *container = pm.FindControl("channel_settings")) {
        if (!LoadInto(container, "xml/channel_settings_mixer.xml"))
            KX_LOG("channel_settings: xml/channel_settings_mixer.xml not loaded\n");
    }
    AddVirtualWnd(QStringLiteral("mainpage"), &mainPage_);
    // The debug button shows only when a file named debug.ini exists in the marker folder, by
    // default the current directory.
    const QString markerDir = options_.markerDir.isEmpty() ? QDir::currentPath() : options_.markerDir;
    if (QWidget *debug = pm.FindControl("btn_debug"))
        debug->setVisible(QFile::exists(QDir(markerDir).filePath(QStringLiteral("debug.ini"))));

    // 2. fixed size: no maximise box, no sizing border (set below with the scale)
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    // 3./4. languages, then the stored choice
    LanguageManager &lm = LanguageManager::Instance();
    if (!lm.AddLanguage("lan/lan_en.xml", "en"))
        KX_LOG("language en not registered\n");
    if (!lm.AddLanguage("lan/lan_cn.xml", "cn_zh"))
        KX_LOG("language cn_zh not registered\n");
    if (!lm.AddLanguage("lan/lan_ru.xml", "ru"))
        KX_LOG("language ru not registered\n");
    // The stored "lan" value maps 0, 1 and 2 to the three registered languages; any other value
    // leaves the current language unchanged.
    switch (settings_.ReadInt("lan", 0)) {
    case 0: lm.SetLanguage("en"); break;
    case 1: lm.SetLanguage("cn_zh"); break;
    case 2: lm.SetLanguage("ru"); break;
    default: break;  // the last registered one stays
    }
    pm.NeedUpdate();
    SetVersionLabels();

    // 5. display scale
    const DisplayScale scale = QueryDisplayScale();
    pm.SetDPI(scale.dpi);
    // The base size is scaled by dpi over kBaseDpi with integer division, so at twice kBaseDpi the
    // window is fixed at twice kMainWindowWidth by twice kMainWindowHeight.
    setFixedSize(kMainWindowWidth * scale.dpi / kBaseDpi, kMainWindowHeight * scale.dpi / kBaseDpi);

    // 6. controller
    manager_.Init(&pm, GetHWND());
    // The hooks let the controller reach the poll and the update and mixer windows; the guarded
    // pointers are null once a window has closed, so each hook does nothing then.
    EqualizerManager::ConnectionHooks hooks;
    hooks.showTips = [this](const QString &text) { ShowTips(text); };
    hooks.stopVolumePoll = [this] { StopVolumePoll(); };
    hooks.startVolumePoll = [this] { StartVolumePoll(); };
    hooks.closeUpdateWindow = [this] {
        if (manualWnd_)
            manualWnd_->CloseForNewConnection();
    };
    hooks.closeMixer = [this] {
        if (mixerWnd_)
            mixerWnd_->Close(1);
    };
    hooks.forceUpdateWindowExists = [this] { return !forceWnd_.isNull(); };
    hooks.continueForcedUpdate = [this] {
        if (forceWnd_)
            forceWnd_->ContinueForcedUpdate();
    };
    manager_.SetConnectionHooks(std::move(hooks));
    manager_.SetEqQuestion([this](const QString &text) { return options_.askQuestion(this, text); });
    EqualizerManager::Questions questions;
    questions.ask = [this](const QString &text) { return options_.askQuestion(this, text); };
    questions.choose = [this](const QString &text, const QString &first, const QString &second) {
        return options_.askChoice(this, text, first, second);
    };
    questions.askThree = [this](const QString &text, const std::array<QString, 3> &buttons) {
        return options_.askThree(this, text, buttons);
    };
    manager_.SetQuestions(std::move(questions));

    // 7. single instance
    instance_ = std::make_unique<SingleInstance>(InstanceName(), options_.lockDir);
    // The panel is treated as a second copy only when the lock is not acquired and another copy
    // holds it; the close is queued to run later from the event loop, and returning here skips the
    // first connection.
    if (!instance_->Acquire() && instance_->AnotherRunning()) {
        secondInstance_ = true;
        KX_LOG("another copy of the panel is running\n");
        options_.showTips(this, QStringLiteral("${mutex_tips}"));
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }

    // 8. first connection attempt and plug notices
    manager_.ConnectDevice(false);
    RegisterDeviceNotifications();
    WatchDisplayChanges();
}

void CMainWnd::RegisterDeviceNotifications()
{
    // The simulated amplifier raises its own notices.
    if (device_.IsDemo() || !options_.watchDevices)
        return;
    watcher_ = std::make_unique<DeviceWatcher>(GetHWND());
    // If the watcher cannot start it is dropped, and in USB mode the panel then receives no plug
    // notices.
    if (!watcher_->Start())  // it logs "RegisterDeviceNotification" itself
        watcher_.reset();
}

void CMainWnd::ChangeLanguage(const QString &name, const QString &settingsValue)
{
    LanguageManager &lm = LanguageManager::Instance();
    // Returns early only when the language matches, ignoring case, and the stored value is already
    // the same; otherwise both are set.
    if (lm.CurrentLanguage().compare(name, Qt::CaseInsensitive) == 0 &&
        settings_.ReadString("lan", QString()) == settingsValue)
        return;
    KX_LOG("change language to %s - %s\n", qUtf8Printable(name), qUtf8Printable(settingsValue));
    lm.SetLanguage(name);
    if (!settings_.WriteString("lan", settingsValue))
        KX_LOG("change language: lan not stored\n");
    GetPaintManager().NeedUpdate();
    KX_LOG("change language finish\n");
    RerenderControllerTexts();
}

void CMainWnd::RerenderControllerTexts()
{
    manager_.UpdateAllVolumeEdit();
    SetVersionLabels();
}

void CMainWnd::SetVersionLabels()
{
    ShowVersionLabels(GetPaintManager());
}

void CMainWnd::CloseLikeCloseButton()
{
    // A synthetic click on the close button goes through the same notify path as a real click;
    // without that control the window closes directly.
    if (QWidget *button = GetPaintManager().FindControl("closebtn")) {
        TNotifyUI msg;
        msg.sType = DUI_MSGTYPE_CLICK;
        msg.pSender = button;
        SendNotify(msg);
    } else {
        Close(1);
    }
}

void CMainWnd::OnClose()
{
    // The device is disconnected before dialogs and the poll stop; the instance lock is released
    // before any restart, so the new copy can take it.
    manager_.DisconnectDevice();
    CloseMessageDialogs(false);
    StopVolumePoll();
    watcher_.reset();
    instance_.reset();  // the next copy may start
    if (restartOnClose_)
        RestartAfterClose();
    QCoreApplication::quit();
}

void CMainWnd::Notify(TNotifyUI &msg)
{
    Notification n;
    n.type = msg.sType.toStdString();
    if (QWidget *sender = msg.pSender) {
        n.name = sender->objectName().toStdString();
        n.userdata = UserData(sender).toStdString();
    }
    if (msg.sType == QLatin1String(DUI_MSGTYPE_SELECTCHANGED))
        n.selected = msg.wParam != 0;
    n.value = static_cast<int>(static_cast<intptr_t>(msg.wParam));
    if (const auto *curve = std::any_cast<CurveEdit>(&msg.detail))
        n.curve = *curve;
    // The sender is exposed only while the router runs, so a menu opened from this click can
    // anchor to the clicked control.
    lastSender_ = msg.pSender;
    router_.Notify(n);
    lastSender_ = nullptr;
    WindowImplBase::Notify(msg);
}

void CMainWnd::PopupMenu(QWidget *anchor, const QString &layout, bool rightCorner,
                         std::initializer_list<const char *> deviceItems,
                         const std::function<void(CMenuWnd &)> &prepare)
{
    // Destroys any open menu first; if the new one fails to initialise, no menu is left open.
    menu_.reset();  // at most one menu open
    auto menu = std::make_unique<CMenuWnd>();
    if (!menu->Init(GetHWND(), layout)) {
        KX_LOG("menu %s not opened\n", qUtf8Printable(layout));
        return;
    }
    // The device items are enabled only while the link is open, for example "load scene" while the
    // amplifier is connected.
    const bool open = manager_.Link().IsOpen();
    for (const char *item : deviceItems)
        menu->SetItemEnabled(QString::fromLatin1(item), open);
    if (prepare)
        prepare(*menu);
    // Without an anchor the menu opens at the cursor; with one, below its bottom-left or
    // bottom-right corner.
    QPoint at = QCursor::pos();
    if (anchor)
        at = anchor->mapToGlobal(QPoint(rightCorner ? anchor->width() : 0, anchor->height()));
    menu->Popup(at, (rightCorner ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    menu_ = std::move(menu);
}

void CMainWnd::OpenOptionMenu()
{
    PopupMenu(GetPaintManager().FindControl("btn_option"), QStringLiteral("xml/option_menu.xml"), true,
              {"option_item_reset_default"});
}

void CMainWnd::OpenSceneMenu()
{
    PopupMenu(GetPaintManager().FindControl("btn_scene"), QStringLiteral("xml/scene_menu.xml"), true,
              {"scene_item_load_scene", "scene_item_saveas_scene", "scene_item_delete_scene"}, [this](CMenuWnd &menu) {
                  // Undo and redo are enabled by the history's step counts, and recall A and B by
                  // whether tuning slot 0 or 1 is stored.
                  menu.SetItemEnabled(QStringLiteral("scene_item_undo"), manager_.History().UndoSteps() > 0);
                  menu.SetItemEnabled(QStringLiteral("scene_item_redo"), manager_.History().RedoSteps() > 0);
                  menu.SetItemEnabled(QStringLiteral("scene_item_recall_a"), manager_.HasTuning(0));
                  menu.SetItemEnabled(QStringLiteral("scene_item_recall_b"), manager_.HasTuning(1));
              });
}

void CMainWnd::OpenOutputMenu(int channel)
{
    // When called from Notify the clicked control is the anchor; otherwise it is looked up by
    // name, so channel 3 uses "ch_output_btn_3".
    QWidget *anchor = lastSender_;
    if (!anchor)
        anchor = GetPaintManager().FindControl(QStringLiteral("ch_output_btn_%1").arg(channel));
    PopupMenu(anchor, QStringLiteral("xml/output_menu.xml"), false, {}, [this, channel](CMenuWnd &menu) {
        auto name = [](std::string_view item) { return QString::fromLatin1(item.data(), qsizetype(item.size())); };
        const QPixmap mark = ResourceManager::Instance().Image(QStringLiteral("images/right.png"), Dpi());
        // For channels that open towards the other side, each entry and each role group item are
        // placed on that side.
        const bool otherSide = edits::OutputMenuOpensTowardsOtherSide(channel);
        for (const edits::RoleMenuEntry &entry : edits::OutputMenuEntries(manager_.Live(), channel)) {
            menu.SetItemEnabled(name(entry.item), entry.enabled);
            // Entries in use get the check mark; the others get an empty pixmap, which clears any
            // earlier mark.
            menu.SetItemImage(name(entry.item), entry.inUse ? mark : QPixmap(), Dpi());
            if (otherSide)
                menu.SetItemPlacement(name(entry.item), kMenuPlacementOtherSide);
        }
        if (otherSide)
            for (const RoleMenuGroup &group : RoleMenuGroups())
                menu.SetItemPlacement(name(group.menuItem), kMenuPlacementOtherSide);
    });
}

} // namespace kx
