#pragma once
// A popup menu built from a menu layout of the skin. A click on an item
// posts WM_MENU_CLICK with a MenuClickRecord to the owner window.
#include "platform/core/message_bus.h"

#include <QPoint>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QPixmap;

namespace kx {

// Placement of a menu item or sub-menu: the default opens sub-menus to the
// right of their parent; this one opens them towards the other side.
inline constexpr int kMenuPlacementOtherSide = 44;
// Side of the square an item's image is drawn in, before the display scale.
inline constexpr int kMenuItemImageSize = 18;

class CMenuWnd {
public:
    CMenuWnd();
    ~CMenuWnd();

    // Loads the menu layout (a file of the skin, e.g. "xml/option_menu.xml").
    // False (logged) when it is missing or its root is no menu.
    [[nodiscard]] bool Init(WindowHandle owner, const QString &layoutFile);

    // The item of that name, in the menu or a sub-menu; nullptr if none.
    QAction *FindItem(const QString &name) const;
    void SetItemVisible(const QString &name, bool visible);
    void SetItemEnabled(const QString &name, bool enabled);
    void SetItemChecked(const QString &name, bool checked);
    // The image drawn beside the item (kMenuItemImageSize square, scaled for
    // `dpi`); a null pixmap draws none.
    void SetItemImage(const QString &name, const QPixmap &image, int dpi);
    // Placement of an item or of a sub-menu (by its name); with
    // kMenuPlacementOtherSide a sub-menu opens to the left of its parent.
    void SetItemPlacement(const QString &name, int placement);
    // 0 when none was given or there is no such item.
    int ItemPlacement(const QString &name) const;
    // A sub-menu by its name; nullptr if none.
    QMenu *FindSubMenu(const QString &name) const;

    // Shows the menu modeless with its `alignment` corner at `globalPos`.
    void Popup(const QPoint &globalPos, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    void Close();
    QMenu *GetMenu() const { return menu_.get(); }

private:
    void OnTriggered(QAction *action);

    std::unique_ptr<QMenu> menu_;
    WindowHandle owner_ = kNoWindow;
};

} // namespace kx
