#pragma once
// The common set-up of the panel's small modal dialogs.
#include "ui/window_impl_base.h"

namespace kx {

// Frameless dialog flags; call from the constructor.
void UseDialogFlags(WindowImplBase &dialog);

// Builds the layout with `title`, scales it like its owner (or the screens
// when it has none) and centres it over the owner.
[[nodiscard]] bool CreateDialog(WindowImplBase &dialog, QWidget *owner, const QString &title);

// The sender's object name of a click notification; empty for other types.
QString ClickedName(const TNotifyUI &msg);

} // namespace kx
