#pragma once
// Builds widgets from a layout of the skin (Qt Designer XML). Elements of a
// class Qt does not know go to the custom-control factory; what it does not
// build is left out together with its children.
#include <QStringList>
#include <QUiLoader>
#include <functional>

namespace kx {

namespace detail {
// Qt's loader looks for Qt Designer plug-ins as it is made and loads every
// one it finds, with the libraries behind them (a Qt Quick widget plug-in
// brings Qt Quick and QML along): milliseconds of start-up for widgets no
// layout of ours uses. This base, made first, hides the plug-in folders
// from it until the loader is made.
struct NoDesignerPlugins {
    NoDesignerPlugins();
    void Restore();
    QStringList libraryPaths;
};
} // namespace detail

class SkinLoader : private detail::NoDesignerPlugins, public QUiLoader {
public:
    using Factory = std::function<QWidget *(const QString &className, QWidget *parent)>;

    // root: when set, the layout's top element is built into this widget.
    explicit SkinLoader(Factory factory, QWidget *root = nullptr);

    // Loads a layout from bytes under `parent`; nullptr (and a log line)
    // when the bytes do not make a layout.
    QWidget *LoadBytes(const QByteArray &ui, QWidget *parent);

    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override;

private:
    Factory factory_;
    QWidget *root_;
    const QStringList &stock_;
};

} // namespace kx
