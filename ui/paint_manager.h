#pragma once
// Per-window services: controls by name, display scale, re-translation.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kx {

class CPaintManagerUI {
public:
    void Init(QWidget *root)
    {
        root_ = root;
        found_.clear();
    }
    QWidget *GetRoot() const { return root_; }

    // The control of that name anywhere in the window, nullptr if none.
    QWidget *FindControl(const QString &name) const;
    template <typename T>
    T *FindControl(const QString &name) const { return qobject_cast<T *>(FindControl(name)); }

    // Scales the window's layout from its current DPI to this one and
    // picks the image variants for it.
    void SetDPI(int dpi);
    int GetDPI() const;

    // Translates every token text again and repaints (after a language switch).
    void NeedUpdate();

private:
    QWidget *root_ = nullptr;
    mutable QHash<QString, QPointer<QWidget>> found_;
};

} // namespace kx
