#include "app/main_wnd.h"

#include "app/diag_log.h"
#include "app/msg_wnd.h"
#include "app/product.h"
#include "controls/control_factory.h"
#include "platform/qt/single_instance.h"
#include "ui/language_manager.h"
#include "ui/notify.h"
#include "ui/screens.h"

#include <QApplication>

namespace kx {

CMainWnd::CMainWnd(MainWndOptions options)
    : WindowImplBase(nullptr), options_(std::move(options)), settings_(options_.settingsPath)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    if (!options_.showTips)
        options_.showTips = [](QWidget *owner, const QString &text) {
            const QString buttons[3] = {QStringLiteral("${confirm}"), {}, {}};
            CMsgWnd::MessageBox(owner, QStringLiteral("${tips}"), text, buttons, 1);
        };
}

CMainWnd::~CMainWnd() = default;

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
    switch (settings_.ReadInt("lan", 0)) {
    case 0: lm.SetLanguage("en"); break;
    case 1: lm.SetLanguage("cn_zh"); break;
    case 2: lm.SetLanguage("ru"); break;
    default: break;  // the last registered one stays
    }
    pm.NeedUpdate();

    // 5. display scale
    const DisplayScale scale = QueryDisplayScale();
    pm.SetDPI(scale.dpi);
    setFixedSize(kMainWindowWidth * scale.dpi / kBaseDpi, kMainWindowHeight * scale.dpi / kBaseDpi);

    // 6. controller
    InitController();

    // 7. single instance
    instance_ = std::make_unique<SingleInstance>(InstanceName(), options_.lockDir);
    if (!instance_->Acquire() && instance_->AnotherRunning()) {
        secondInstance_ = true;
        KX_LOG("another copy of the panel is running\n");
        options_.showTips(this, QStringLiteral("${mutex_tips}"));
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }

    // 8. first connection attempt and plug notices
    StartFirstConnection();
    RegisterDeviceNotifications();
}

void CMainWnd::ChangeLanguage(const QString &name, const QString &settingsValue)
{
    LanguageManager &lm = LanguageManager::Instance();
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

void CMainWnd::CloseLikeCloseButton()
{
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
    DisconnectDevice();
    instance_.reset();  // the next copy may start
    QCoreApplication::quit();
}

} // namespace kx
