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
    if (QWidget *w = Remembered(name))
        return w;
    if (!complete_) {
        // Every name of the tree in one walk instead of one walk per name.
        found_.clear();
        Learn(root_);
        complete_ = true;
        return Remembered(name);
    }
    // Made since, or not there at all.
    QWidget *w = root_->findChild<QWidget *>(name);
    if (w)
        found_.insert(name, w);
    return w;
}

void CPaintManagerUI::TreeChanged()
{
    complete_ = false;
}

QWidget *CPaintManagerUI::Remembered(const QString &name) const
{
    const auto it = found_.constFind(name);
    if (it == found_.cend())
        return nullptr;
    QWidget *w = it->data();
    if (w && w->objectName() == name && root_->isAncestorOf(w))
        return w;
    found_.erase(it);
    return nullptr;
}

void CPaintManagerUI::Learn(const QObject *parent) const
{
    // findChild's order: a parent's own children first, then each child's
    // tree in turn; of two controls with one name, the one it finds first.
    const QObjectList &children = parent->children();
    for (QObject *child : children)
        if (child->isWidgetType() && !child->objectName().isEmpty() && !found_.contains(child->objectName()))
            found_.insert(child->objectName(), static_cast<QWidget *>(child));
    for (QObject *child : children)
        Learn(child);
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
