/*
 * Runs the ten-row scene dialog. Prepare builds the rows, marks the controller's current scene and
 * reports the window as opened. Notify turns a double-click or a confirm into Act, which hands the
 * scene to the controller's act function. The work reports back through posted messages: the scene
 * id moves the marking, while show, hide and progress messages drive a modal busy window held in
 * loading_. Calls to the controller go through the SceneDialogOps functions.
 */
#include "dialogs/scene_wnd.h"

#include "dialogs/dialog_setup.h"
#include "dialogs/loading_wnd.h"
#include "dialogs/name_msg_wnd.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <QListWidget>
#include <QPointer>

namespace kx {
namespace {

constexpr int kRows = 10;
constexpr int kHeaderHeight = 25;

struct ModeTexts {
    const char *title, *confirm;
};

ModeTexts TextsOf(SceneMode mode)
{
    // Delete, and any value outside the enum, share the fallback after the switch, which also
    // keeps every path returning a value.
    switch (mode) {
    case SceneMode::Load:
        return {"${load_scene}", "${load}"};
    case SceneMode::SaveAs:
        return {"${save_as_scene}", "${save}"};
    case SceneMode::Delete:
        break;
    }
    return {"${delete_scene}", "${delete}"};
}

} // namespace

CSceneWnd::CSceneWnd(QWidget *owner, SceneMode mode, SceneDialogOps ops)
    : WindowImplBase(owner), mode_(mode), ops_(std::move(ops))
{
    UseDialogFlags(*this);
}

CSceneWnd::~CSceneWnd() = default;

bool CSceneWnd::Prepare()
{
    if (!CreateDialog(*this, parentWidget(), QStringLiteral("scenewnd")))
        return false;
    CPaintManagerUI &pm = GetPaintManager();
    if (QWidget *header = pm.FindControl("list_header"))
        header->setFixedHeight(kHeaderHeight * pm.GetDPI() / 96);
    if (auto *list = pm.FindControl<QListWidget>("listview")) {
        const QString itemLayout = list->property("itemlayout").toString();
        const int layoutHeight = list->property("itemheight").toInt();
        // The height falls back to 30 pixels when the list gives no item height.
        const int height = (layoutHeight > 0 ? layoutHeight : 30) * pm.GetDPI() / 96;
        for (int r = 0; r < kRows; ++r) {
            auto *row = new QWidget;
            if (!LoadInto(row, itemLayout))
                KX_LOG("CSceneWnd: row layout %s missing\n", qUtf8Printable(itemLayout));
            auto *item = new QListWidgetItem(list);
            item->setSizeHint(QSize(list->width(), height));
            list->setItemWidget(item, row);
            // Each row is built from the same item layout and has its controls attached, so Row(r)
            // later finds these widgets.
            AttachControls(row);
        }
    }
    // The controller counts scenes from 1 and rows from 0, so scene 3 marks row 2, and 0 or less
    // marks nothing.
    if (ops_.sceneId && ops_.sceneId() > 0)
        UpdateCurrentScene(ops_.sceneId() - 1);
    if (ops_.opened)
        ops_.opened(GetHWND());
    const ModeTexts texts = TextsOf(mode_);
    SetText(pm.FindControl("MessageTitle"), QString::fromLatin1(texts.title));
    SetText(pm.FindControl("confirm_btn"), QString::fromLatin1(texts.confirm));
    SetText(pm.FindControl("cancel_btn"), QStringLiteral("${exit}"));
    ShowNames();
    return true;
}

QWidget *CSceneWnd::Row(int row) const
{
    return ListItemAt(const_cast<CSceneWnd *>(this)->GetPaintManager().FindControl("listview"), row);
}

void CSceneWnd::ShowNames()
{
    for (int r = 0; r < kRows; ++r)
        SetText(FindSubControl(Row(r), QStringLiteral("value")), ops_.name ? ops_.name(r + 1) : QString());
}

void CSceneWnd::UpdateCurrentScene(int row)
{
    KX_LOG("UpdateCurrentScene %d\n", row);
    // A row out of range, -1 included, clears the marking, and every unmarked row gets its default
    // palette back.
    marked_ = (row >= 0 && row < kRows) ? row : -1;
    for (int r = 0; r < kRows; ++r) {
        QWidget *w = Row(r);
        if (!w)
            continue;
        if (r == marked_) {
            SetBkColor(w, kCurrentRowColour);
        } else {
            w->setAutoFillBackground(false);
            w->setPalette(QPalette());
        }
    }
}

int CSceneWnd::Ask(const QString &text)
{
    // With no ask function the answer is 0, which callers must read as no consent.
    return ops_.ask ? ops_.ask(this, text) : 0;
}

void CSceneWnd::Tell(const QString &text)
{
    if (ops_.tell)
        ops_.tell(this, text);
}

bool CSceneWnd::EnterName(QString &name)
{
    if (ops_.enterName)
        return ops_.enterName(this, name);
    // Only result 1 of the name window counts; cancel, close and the third button all return
    // false.
    return CNameMsgWnd::EnterName(this, name) == 1;
}

void CSceneWnd::Act(int row, bool fromActivate)
{
    if (row < 0 || row >= kRows)
        return;
    // The array is indexed by the mode's value, 0..2, in the enum's order, and the row logged is
    // the 0-based one.
    static const char *const kLogs[] = {"SENCE_LOAD id = %d\n", "SENCE_SAVE id = %d\n", "SENCE_DELETE id = %d\n"};
    KX_LOG(kLogs[int(mode_)], row);
    // With no act function the action counts as refused.
    const bool accepted = ops_.act && ops_.act(mode_, row + 1, *this);
    // A deletion leaves the marking alone; a double-clicked row is marked
    // whatever came of it, a confirmed one only when a store was accepted.
    if (mode_ == SceneMode::Delete)
        return;
    if (fromActivate || (mode_ == SceneMode::SaveAs && accepted))
        UpdateCurrentScene(row);
}

void CSceneWnd::Notify(TNotifyUI &msg)
{
    const QString sender = msg.pSender ? msg.pSender->objectName() : QString();
    if (msg.sType == QLatin1String(DUI_MSGTYPE_ITEMACTIVATE) &&
        (sender == QLatin1String("listview") || sender.startsWith(QLatin1String("listitem")))) {
        Act(CurSel(GetPaintManager().FindControl("listview")), true);
        return;
    }
    const QString name = ClickedName(msg);
    if (name == QLatin1String("confirm_btn")) {
        KX_LOG("Click confirm_btn\n");
        Act(CurSel(GetPaintManager().FindControl("listview")), false);
    } else if (name == QLatin1String("cancel_btn") || name == QLatin1String("closebtn")) {
        if (name == QLatin1String("cancel_btn"))
            KX_LOG("Click cancel_btn\n");
        Close(0);
    }
}

bool CSceneWnd::HandleCustomMessage(PostedMessage &msg)
{
    switch (msg.id) {
    case WM_SENCE_ID: {
        const int id = int(msg.lParam);
        if (ops_.setSceneId)
            ops_.setSceneId(id);
        KX_LOG("FLASH_SCENE_ID/mSceneId %d\n", id);
        if (id > 0)
            UpdateCurrentScene(id - 1);
        return true;
    }
    case WM_READ_SENCE_VALUE:
        // The hide is posted rather than called, so the busy window closes from the queue, as it
        // does for the other loading messages.
        PostMessage(GetHWND(), WM_HIDE_LOADING, 0, 0);
        Tell(QStringLiteral("${save_scene_ok}"));
        return true;
    case WM_SENCE_DELETED:
        PostMessage(GetHWND(), WM_HIDE_LOADING, 0, 0);
        return true;
    case WM_SHOW_LOADING:
        ShowLoading();
        return true;
    case WM_HIDE_LOADING:
        HideLoading();
        return true;
    case WM_LOADING_PROGRESS:
        if (loading_)
            loading_->SetProgress(int(msg.wParam), int(msg.lParam));
        return true;
    case WM_LOADING_COUNTDOWN:
        if (loading_)
            loading_->SetCountdown(int(msg.wParam), int(msg.lParam));
        return true;
    default:
        return WindowImplBase::HandleCustomMessage(msg);
    }
}

void CSceneWnd::ShowLoading()
{
    // Closing any earlier busy window first keeps loading_ to a single window.
    HideLoading();
    QPointer<CSceneWnd> self(this);
    QPointer<CLoadingWnd> window = new CLoadingWnd(this);
    if (!window->Prepare()) {
        delete window.data();
        return;
    }
    loading_ = window;
    window->ShowModal();  // posted messages, the hide included, run meanwhile
    // The dialog may have been destroyed while the modal loop ran; in that case none of its
    // members may be touched.
    if (!self)
        return;
    // A later show may have replaced loading_ in the meantime, so only this window's own entry is
    // cleared.
    if (loading_ == window.data())
        loading_ = nullptr;
    delete window.data();
}

void CSceneWnd::HideLoading()
{
    if (!loading_)
        return;
    CLoadingWnd *window = loading_;
    // loading_ is cleared before Close, so when ShowLoading's modal loop returns it finds no entry
    // of this window left to clear.
    loading_ = nullptr;
    window->Close(1);
}

} // namespace kx
