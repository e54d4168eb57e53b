#include "controls/control_factory.h"

#include "controls/circle_progress.h"
#include "controls/sbutton.h"

#include <QFrame>
#include <QHash>

namespace kx {

namespace {
QHash<QString, ControlMaker> &Makers()
{
    static QHash<QString, ControlMaker> makers;
    return makers;
}
} // namespace

void RegisterControlKind(const QString &className, ControlMaker maker)
{
    Makers().insert(className, std::move(maker));
}

QWidget *CreateCustomControl(const QString &className, QWidget *parent)
{
    if (auto it = Makers().constFind(className); it != Makers().constEnd())
        return (*it)(parent);
    if (className == QLatin1String("CircleProgress"))
        return new CCircleProgressUI(parent);
    if (className == QLatin1String("SButton"))
        return new CSButtonUI(parent);
    if (className == QLatin1String("Curve")) {
        // Until the curve control registers itself, its place in the layout
        // is held by an empty frame so the layout keeps its shape.
        auto *frame = new QFrame(parent);
        frame->setProperty("kxControlKind", className);
        return frame;
    }
    return nullptr;
}

} // namespace kx
