#include "ui/skin_loader.h"

#include "app/diag_log.h"

#include <QBuffer>
#include <QWidget>

namespace kx {

SkinLoader::SkinLoader(Factory factory, QWidget *root)
    : factory_(std::move(factory)), root_(root), stock_(availableWidgets())
{
}

QWidget *SkinLoader::LoadBytes(const QByteArray &ui, QWidget *parent)
{
    QBuffer buffer;
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    QWidget *w = load(&buffer, parent);
    if (!w)
        KX_LOG("layout not built: %s\n", qUtf8Printable(errorString()));
    return w;
}

QWidget *SkinLoader::createWidget(const QString &className, QWidget *parent, const QString &name)
{
    if (!parent && root_)
        return root_;
    QWidget *w = nullptr;
    if (stock_.contains(className)) {
        w = QUiLoader::createWidget(className, parent, name);
    } else if (factory_) {
        w = factory_(className, parent);
        if (w)
            w->setObjectName(name);
    }
    if (!w)
        KX_LOG("layout: no control for class %s (%s)\n", qUtf8Printable(className), qUtf8Printable(name));
    return w;
}

} // namespace kx
