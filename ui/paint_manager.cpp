#include "ui/paint_manager.h"

#include "ui/skin_pass.h"

namespace kx {

QWidget *CPaintManagerUI::FindControl(const QString &name) const
{
    if (!root_ || name.isEmpty())
        return nullptr;
    if (root_->objectName() == name)
        return root_;
    return root_->findChild<QWidget *>(name);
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
