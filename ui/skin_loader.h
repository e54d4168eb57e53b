#pragma once
// Builds widgets from a layout of the skin (Qt Designer XML). Elements of a
// class Qt does not know go to the custom-control factory; what it does not
// build is left out together with its children.
#include <QUiLoader>
#include <functional>

namespace kx {

class SkinLoader : public QUiLoader {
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
    QStringList stock_;
};

} // namespace kx
