/*
 * Fills the program and firmware version labels in the current language, each only if the layout
 * has that label.
 */
#include "dialogs/version_labels.h"

#include "platform/product/product.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

namespace kx {

void ShowVersionLabels(CPaintManagerUI &pm)
{
    if (QWidget *soft = pm.FindControl("soft_version"))
        SetText(soft, QStringLiteral("%1 %2").arg(Tr(QStringLiteral("${soft_version}")),
                                                 QString::fromLatin1(kSoftwareVersion)));
    if (QWidget *inner = pm.FindControl("inner_fw_version")) {
        SetText(inner, QStringLiteral("%1 v%2.%3")
                           .arg(Tr(QStringLiteral("${inner_fw_version}")))
                           .arg(kInnerFwMain)
                           .arg(kInnerFwSlave));
        // The firmware label is made visible once its text is set, whatever visibility the layout
        // gave it.
        inner->setVisible(true);
    }
}

} // namespace kx
