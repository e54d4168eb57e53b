/*
 * Builds widgets from layout bytes with QUiLoader: Qt's own classes go to the stock loader, others
 * to the factory, and a parentless element can be built into an existing root widget. Before
 * loading, actions written directly under the layout's outer element are moved inside the top
 * widget. The constructor relies on base order: NoDesignerPlugins empties the library paths,
 * QUiLoader is then made without plug-in folders, the stock class list is read, and the paths are
 * restored.
 */
#include "ui/skin_loader.h"

#include <QCoreApplication>

#include "platform/log/diag_log.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>
#include <QWidget>

namespace kx {

namespace detail {

NoDesignerPlugins::NoDesignerPlugins() : libraryPaths(QCoreApplication::libraryPaths())
{
    QCoreApplication::setLibraryPaths({});
}

void NoDesignerPlugins::Restore()
{
    QCoreApplication::setLibraryPaths(libraryPaths);
}

} // namespace detail

SkinLoader::SkinLoader(Factory factory, QWidget *root)
    : detail::NoDesignerPlugins(), factory_(std::move(factory)), root_(root),
      stock_([this]() -> const QStringList & {
          // Qt's own widget classes; the same for every loader.
          static const QStringList stock = availableWidgets();
          // availableWidgets runs once per process; stock_ refers to this static, so it stays
          // valid after every loader is gone.
          return stock;
      }())
{
    // Restored only once QUiLoader and the stock list exist, so the rest of the process sees its
    // library paths again.
    Restore();
}

namespace {

// Actions written beside the top widget rather than inside it (as menu
// layouts may have them) are moved into it, where the loader looks.
QByteArray MoveTopLevelActions(const QByteArray &ui)
{
    if (!ui.contains("<action"))
        return ui;
    QByteArray rest, moved;
    QXmlStreamWriter restOut(&rest), movedOut(&moved);
    QXmlStreamReader r(ui);
    int depth = 0;
    int actionDepth = -1;  // depth of the top-level action being moved
    bool any = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        // depth counts the elements open before this one: 0 for the outer element, 1 for its
        // direct children, so only actions beside the top widget are taken.
        if (token == QXmlStreamReader::StartElement && depth == 1 && r.name() == QLatin1String("action")) {
            actionDepth = depth;
            any = true;
        }
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        // Read before the end tag lowers depth, so the action's own closing tag goes to moved with
        // it.
        const bool inAction = actionDepth >= 0;
        if (token == QXmlStreamReader::EndElement && --depth == actionDepth)
            actionDepth = -1;
        if (inAction)
            movedOut.writeCurrentToken(r);
        else
            restOut.writeCurrentToken(r);
    }
    // A parse error or no top-level action leaves the bytes unchanged.
    if (r.hasError() || !any)
        return ui;
    // The last </widget> closes the top widget; the actions go just before it.
    const qsizetype rootEnd = rest.lastIndexOf("</widget>");
    if (rootEnd < 0)
        return ui;
    rest.insert(rootEnd, moved);
    return rest;
}

} // namespace

QWidget *SkinLoader::LoadBytes(const QByteArray &ui, QWidget *parent)
{
    QBuffer buffer;
    buffer.setData(MoveTopLevelActions(ui));
    buffer.open(QIODevice::ReadOnly);
    QWidget *w = load(&buffer, parent);
    if (!w)
        KX_LOG("layout not built: %s\n", qUtf8Printable(errorString()));
    return w;
}

QWidget *SkinLoader::createWidget(const QString &className, QWidget *parent, const QString &name)
{
    // A parentless element becomes root_ itself instead of a new widget.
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
