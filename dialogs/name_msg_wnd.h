#pragma once
// Name entry for a stored scene: one field of at most 7 characters that
// keeps the keyboard focus. Results: 1 confirmed (Enter or confirm), 0
// cancelled or closed, 2 the third button.
#include "ui/window_impl_base.h"

namespace kx {

class CNameMsgWnd : public WindowImplBase {
    Q_OBJECT
public:
    static constexpr int kMaxChars = 7;

    explicit CNameMsgWnd(QWidget *owner);

    QString GetWindowClassName() const override { return QStringLiteral("NameMsgWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_MSG_NAME"); }

    // Builds the window with `initial` in the field (cut to 7 characters).
    [[nodiscard]] bool Prepare(const QString &initial);
    // The field's text when the window closed with 1.
    const QString &Name() const { return name_; }

    // Opens the window; on 1, `name` takes the entered text.
    static int EnterName(QWidget *owner, QString &name);

    void Notify(TNotifyUI &msg) override;

protected:
    void InitWindow() override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void Confirm();
    QWidget *field_ = nullptr;
    QString name_;
};

} // namespace kx
