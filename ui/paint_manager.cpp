#include "ui/paint_manager.h"

#include "ui/skin_pass.h"

namespace kx {

QWidget *CPaintManagerUI::FindControl(const QString &name) const
{
    if (!root_ || name.isEmpty())
        return nullptr;
    if (root_->objectName() == name)
        return root_;
    // A window holds thousands of widgets and its controls are looked up by
    // name all the time (every reply the amplifier sends, every edit): a
    // control once found is remembered, and used again only while it still
    // lives under this window with that name.
    const auto it = found_.constFind(name);
    if (it != found_.cend()) {
        QWidget *w = it->data();
        if (w && w->objectName() == name && root_->isAncestorOf(w))
            return w;
        found_.erase(it);
    }
    QWidget *w = root_->findChild<QWidget *>(name);
    if (w)
        found_.insert(name, w);
    return w;
}

void CPaintManagerUI::SetDPI(int dpi)
{
    if (!root_ || dpi <= 0)
        return;
    const int old = GetDPI();
    root_->setProperty(kDpiProperty, dpi);
    if (old != dpi)
        ScaleTree(root_, double(dpi) / double(old));
    ApplyImages(root_);
}

int CPaintManagerUI::GetDPI() const
{
    return root_ ? WindowDpi(root_) : 96;
}

void CPaintManagerUI::NeedUpdate()
{
    if (root_)
        RetranslateTree(root_);
}

} // namespace kx
