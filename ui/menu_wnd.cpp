/*
 * Wraps a QMenu built from a skin layout. Init reads the file through ResourceManager and builds
 * it with SkinLoader. The result is kept only if its root is a QMenu; its texts are then
 * translated and triggered actions routed to OnTriggered. Items and sub-menus are looked up by
 * object name with findChild, so each setter does nothing when the name is unknown or Init has not
 * succeeded. A click is posted to the owner window as WM_MENU_CLICK, with a record of the action's
 * name, user data, shown text and check state.
 */
#include "ui/menu_wnd.h"

#include "platform/log/diag_log.h"
#include "ui/display_scale.h"
#include "ui/messages.h"
#include "ui/resource_manager.h"
#include "ui/skin_loader.h"
#include "ui/skin_pass.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace kx {
namespace {

// Dynamic property shared by SetItemPlacement, ItemPlacement and the filter. Once set on a
// sub-menu, it also marks that the filter is already installed.
constexpr const char *kPlacementProperty = "placement";

// Moves a sub-menu placed on the other side, as it is shown, so that its
// right edge meets its parent menu's left edge.
class OpenTowardsLeft final : public QObject {
public:
    using QObject::QObject;
    // Never consumes the event; it only moves the menu. It acts only when the placement equals
    // kMenuPlacementOtherSide and the parent menu is visible. Example: with the parent's left edge
    // at 500, a sub-menu 200 wide moves to x 300 and keeps its y.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *menu = qobject_cast<QMenu *>(watched);
        auto *parent = menu ? qobject_cast<QMenu *>(menu->parentWidget()) : nullptr;
        const bool otherSide = menu && menu->property(kPlacementProperty).toInt() == kMenuPlacementOtherSide;
        if (event->type() == QEvent::Show && otherSide && parent && parent->isVisible())
            menu->move(parent->geometry().left() - menu->width(), menu->y());
        return false;
    }
};

} // namespace

CMenuWnd::CMenuWnd() = default;
CMenuWnd::~CMenuWnd() = default;

bool CMenuWnd::Init(WindowHandle owner, const QString &layoutFile)
{
    owner_ = owner;
    // The earlier menu is destroyed first, so after a failed Init there is no menu and every
    // lookup returns nullptr.
    menu_.reset();
    QByteArray bytes;
    if (!ResourceManager::Instance().ReadFile(layoutFile, bytes))
        return false;
    SkinLoader loader(nullptr);
    QWidget *root = loader.LoadBytes(bytes, nullptr);
    auto *menu = qobject_cast<QMenu *>(root);
    if (!menu) {
        KX_LOG("menu layout %s has no menu at its root\n", qUtf8Printable(layoutFile));
        // Nothing else owns the loaded root, so it is deleted here.
        delete root;
        return false;
    }
    menu_.reset(menu);
    TranslateTree(menu);
    // The lambda captures this; the connection ends with the menu, which this object owns through
    // menu_.
    QObject::connect(menu, &QMenu::triggered, menu, [this](QAction *a) { OnTriggered(a); });
    return true;
}

QAction *CMenuWnd::FindItem(const QString &name) const
{
    if (!menu_)
        return nullptr;
    // findChild searches recursively, so items inside sub-menus are found too; for repeated names
    // only one is returned.
    return menu_->findChild<QAction *>(name);
}

void CMenuWnd::SetItemVisible(const QString &name, bool visible)
{
    if (QAction *a = FindItem(name))
        a->setVisible(visible);
}

void CMenuWnd::SetItemEnabled(const QString &name, bool enabled)
{
    if (QAction *a = FindItem(name))
        a->setEnabled(enabled);
}

void CMenuWnd::SetItemChecked(const QString &name, bool checked)
{
    if (QAction *a = FindItem(name)) {
        // Made checkable first, because setChecked has no effect on a non-checkable action.
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

QMenu *CMenuWnd::FindSubMenu(const QString &name) const
{
    if (!menu_)
        return nullptr;
    return menu_->findChild<QMenu *>(name);
}

void CMenuWnd::SetItemImage(const QString &name, const QPixmap &image, int dpi)
{
    QAction *a = FindItem(name);
    if (!a)
        return;
    if (image.isNull()) {
        a->setIcon(QIcon());
        return;
    }
    // Example: dpi 144 gives 18*144/96 = 27 px. A dpi of 0 or less counts as 96, giving 18.
    // Integer division truncates.
    const int side = kMenuItemImageSize * (dpi > 0 ? dpi : kBaseDpi) / kBaseDpi;
    a->setIcon(QIcon(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CMenuWnd::SetItemPlacement(const QString &name, int placement)
{
    // A sub-menu of that name takes precedence over an action of the same name.
    if (QMenu *sub = FindSubMenu(name)) {
        // The filter is installed only on the first placement set, and is parented to the
        // sub-menu, so it is deleted with it.
        if (!sub->property(kPlacementProperty).isValid())
            sub->installEventFilter(new OpenTowardsLeft(sub));  // acts while the placement says so
        sub->setProperty(kPlacementProperty, placement);
        return;
    }
    if (QAction *a = FindItem(name))
        a->setProperty(kPlacementProperty, placement);
}

// toInt on a property never set yields 0.
int CMenuWnd::ItemPlacement(const QString &name) const
{
    if (QMenu *sub = FindSubMenu(name))
        return sub->property(kPlacementProperty).toInt();
    if (QAction *a = FindItem(name))
        return a->property(kPlacementProperty).toInt();
    return 0;
}

void CMenuWnd::Popup(const QPoint &globalPos, Qt::Alignment alignment)
{
    if (!menu_)
        return;
    // Uses sizeHint because the menu is not shown yet. Example: AlignRight|AlignBottom at
    // (800,600) with a 200x300 hint pops up at (600,300). Right takes precedence over HCenter, and
    // Bottom over VCenter.
    const QSize size = menu_->sizeHint();
    QPoint at = globalPos;
    if (alignment & Qt::AlignRight)
        at.rx() -= size.width();
    else if (alignment & Qt::AlignHCenter)
        at.rx() -= size.width() / 2;
    if (alignment & Qt::AlignBottom)
        at.ry() -= size.height();
    else if (alignment & Qt::AlignVCenter)
        at.ry() -= size.height() / 2;
    menu_->popup(at);
}

void CMenuWnd::Close()
{
    if (menu_)
        menu_->close();
}

void CMenuWnd::OnTriggered(QAction *action)
{
    auto record = std::make_unique<MenuClickRecord>();
    record->szName = action->objectName();
    record->szUserData = action->property("userdata").toString();
    // The text as shown, already translated by TranslateTree.
    record->szText = action->text();
    record->bChecked = action->isChecked() ? 1 : 0;
    // A failed post is only logged, and the click is lost.
    if (!PostMessage(owner_, WM_MENU_CLICK, 0, reinterpret_cast<intptr_t>(action), std::move(record)))
        KX_LOG("menu click %s: owner window is gone\n", qUtf8Printable(action->objectName()));
}

} // namespace kx
