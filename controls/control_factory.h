#pragma once
// The custom controls a layout may name by class: "CircleProgress",
// "SButton" and "Curve".
#include <QString>
#include <QWidget>
#include <functional>

namespace kx {

using ControlMaker = std::function<QWidget *(QWidget *parent)>;

// The curve control registers itself here; the others are built in.
void RegisterControlKind(const QString &className, ControlMaker maker);

// The control for the class, or nullptr for a class nobody builds.
QWidget *CreateCustomControl(const QString &className, QWidget *parent);

} // namespace kx
