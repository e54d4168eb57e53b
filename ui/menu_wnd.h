#pragma once
// A popup menu built from a menu layout of the skin. A click on an item
// posts WM_MENU_CLICK with a MenuClickRecord to the owner window.
#include "platform/core/message_bus.h"

#include <QPoint>
#include <QString>
#include <memory>

class QAction;
class QMenu;

namespace kx {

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
