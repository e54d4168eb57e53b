#pragma once
// The panel's message box: a title, a text and one to three buttons.
// Results: confirm 1, cancel 0, third 2, close 0.
#include "ui/window_impl_base.h"

namespace kx {

class CMsgWnd : public WindowImplBase {
    Q_OBJECT
public:
    explicit CMsgWnd(QWidget *owner);

    QString GetWindowClassName() const override { return QStringLiteral("MsgWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_MSG"); }

    // Builds the box for `owner` (layout, scale, centring); no buttons changed.
    void Prepare(const QString &title, const QString &text);
    // As above, with button texts: confirm gets buttons[0]; fewer than 2
    // hides cancel, else it gets buttons[1]; 3 or more shows third with buttons[2].
    void Prepare(const QString &title, const QString &text, const QString buttons[3], int count);
    bool ThirdButtonInUse() const { return thirdInUse_; }

    // Opens the box modal to `owner` and returns its result. Empty title or
    // text leave the layout's own. Title, text and buttons may be tokens.
    static int MessageBox(QWidget *owner, const QString &title, const QString &text);
    static int MessageBox(QWidget *owner, const QString &title, const QString &text,
                          const QString buttons[3], int count);

    void Notify(TNotifyUI &msg) override;

private:
    bool thirdInUse_ = false;
    bool created_ = false;
};

} // namespace kx
