#pragma once
// A message box with two exclusive choices. Results: 0 cancel or close,
// 1 the first choice confirmed, 2 the second.
#include "controls/control_factory.h"
#include "ui/window_impl_base.h"

namespace kx {

class CMsgCheckBoxWnd : public WindowImplBase {
    Q_OBJECT
public:
    explicit CMsgCheckBoxWnd(QWidget *owner);

    QString GetWindowClassName() const override { return QStringLiteral("MsgCheckBoxWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_CHECKBOX_MSG"); }

    // Empty title or text keep the layout's own; the choices are set only
    // when both are given. Texts may be tokens.
    [[nodiscard]] bool Prepare(const QString &title, const QString &text, const QString &choice0,
                               const QString &choice1);

    static int OpenChoice(QWidget *owner, const QString &title, const QString &text, const QString &choice0,
                          const QString &choice1);

    void Notify(TNotifyUI &msg) override;

protected:
    // The panel's own controls (the busy ring, selected-state buttons).
    QWidget *CreateControl(const QString &className, QWidget *parent) override
    {
        return CreateCustomControl(className, parent);
    }
};

} // namespace kx
