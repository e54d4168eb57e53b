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
        complete_ = false;
    }
    QWidget *GetRoot() const { return root_; }

    // The control of that name anywhere in the window, nullptr if none.
    QWidget *FindControl(const QString &name) const;
    // Many controls were added (a layout built into the window): the next
    // name not known learns the whole tree again.
    void TreeChanged();
    template <typename T>
    T *FindControl(const QString &name) const { return qobject_cast<T *>(FindControl(name)); }

    // Scales the window's layout from its current DPI to this one and
    // picks the image variants for it.
    void SetDPI(int dpi);
    int GetDPI() const;

    // Translates every token text again and repaints (after a language switch).
    void NeedUpdate();

private:
    QWidget *Remembered(const QString &name) const;
    void Learn(const QObject *parent) const;

    QWidget *root_ = nullptr;
    mutable QHash<QString, QPointer<QWidget>> found_;
    mutable bool complete_ = false;  // found_ was learnt from the whole tree, nothing added since
};

} // namespace kx
