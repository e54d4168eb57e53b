#pragma once
// Ids of the window messages the toolkit itself posts or delivers.
#include "platform/core/message_bus.h"

#include <QString>
#include <QWidget>

namespace kx {

inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_MENU_CLICK = 1027;

// Posted with WM_MENU_CLICK; lParam is the item (a QAction *).
struct MenuClickRecord : MessageRecord {
    QString szName;      // item name
    QString szUserData;  // item user data
    QString szText;      // item text as shown
    int32_t bChecked = 0;  // selection flag of a checkable item
};

} // namespace kx
