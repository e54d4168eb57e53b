/*
 * Post-build passes over a widget tree. Translation visits the root, every descendant object and
 * each widget's actions, stores the first token text it meets in a dynamic property (or combo item
 * data) and shows what TranslateText makes of it, so a pass after a language switch still starts
 * from the stored token. Images are drawn by one shared event filter that picks a state image from
 * the dynamic image properties and loads it through ResourceManager at the window's DPI; labels
 * get their background as a pixmap. ScaleTree multiplies sizes, limits, fonts and layout spacing,
 * and WindowDpi reads the DPI the paint manager stores on the window.
 */
#include "ui/skin_pass.h"

#include "ui/language_manager.h"
#include "ui/resource_manager.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <iterator>
#include <QStyle>
#include <QStyleOption>

namespace kx {

namespace {

// Item-data role under which each combo item keeps its token.
constexpr int kComboTokenRole = Qt::UserRole + 0x4b58;

// Any text holding "${" counts, even with other words around the token.
bool IsToken(const QString &s) { return s.contains(QLatin1String("${")); }

// Translate each token in a text; a text is usually one whole token.
QString TranslateText(const QString &text)
{
    // Fast path for one whole token, whose first '}' is its last character. "${A} ${B}" fails it
    // (first '}' at index 3) and the loop yields Tr("${A}") + " " + Tr("${B}"); an unclosed "${x"
    // is copied as it is.
    if (text.startsWith(QLatin1String("${")) && text.endsWith('}') && text.indexOf('}') == text.size() - 1)
        return Tr(text);
    QString out;
    int pos = 0;
    while (pos < text.size()) {
        const int start = text.indexOf(QLatin1String("${"), pos);
        const int end = start < 0 ? -1 : text.indexOf('}', start);
        if (start < 0 || end < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, start - pos);
        out += Tr(text.mid(start, end - start + 1));
        pos = end + 1;
    }
    return out;
}

void ShowTokenText(QObject *o, const QString &token)
{
    // Labels, buttons and actions use their own setters; any other object gets the text through
    // its "text" property.
    const QString text = TranslateText(token);
    if (auto *label = qobject_cast<QLabel *>(o))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(o))
        button->setText(text);
    else if (auto *action = qobject_cast<QAction *>(o))
        action->setText(text);
    else
        o->setProperty("text", text);
}

void RememberAndTranslate(QObject *o)
{
    // A stored token wins over the current text, which after the first pass is no longer the
    // token; a token is stored only when the text still holds one.
    auto take = [o](const char *tokenProp, const QString &current) -> QString {
        QString token = o->property(tokenProp).toString();
        if (token.isEmpty() && IsToken(current)) {
            token = current;
            o->setProperty(tokenProp, token);
        }
        return token;
    };

    QString current;
    if (auto *label = qobject_cast<QLabel *>(o))
        current = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(o))
        current = button->text();
    else if (auto *action = qobject_cast<QAction *>(o))
        current = action->text();
    // Edits share the text-token property but are handled below, where typed text must be kept;
    // here they would be overwritten.
    const QString textToken = qobject_cast<QLineEdit *>(o) ? QString() : take(kTextTokenProperty, current);
    if (!textToken.isEmpty())
        ShowTokenText(o, textToken);

    if (auto *w = qobject_cast<QWidget *>(o)) {
        const QString titleToken = take(kWindowTitleTokenProperty, w->windowTitle());
        if (!titleToken.isEmpty())
            w->setWindowTitle(TranslateText(titleToken));
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            const QString menuToken = take(kTitleTokenProperty, menu->title());
            if (!menuToken.isEmpty())
                menu->setTitle(TranslateText(menuToken));
        }
    }
    if (auto *group = qobject_cast<QGroupBox *>(o)) {
        const QString token = take(kTitleTokenProperty, group->title());
        if (!token.isEmpty())
            group->setTitle(TranslateText(token));
    }
    if (auto *edit = qobject_cast<QLineEdit *>(o)) {
        // An edit shows a token only until someone types or sets a value:
        // retranslate it only while it still shows the token's text.
        QString token = edit->property(kTextTokenProperty).toString();
        // The token and the text shown for it are stored together on the first pass.
        if (token.isEmpty() && IsToken(edit->text())) {
            token = edit->text();
            edit->setProperty(kTextTokenProperty, token);
            edit->setProperty(kShownTextProperty, edit->text());
        }
        // Text typed or set since no longer equals the stored shown text, so it is left as it is.
        if (!token.isEmpty() && edit->text() == edit->property(kShownTextProperty).toString()) {
            // textChanged is blocked so connected code does not take the language switch for an
            // edit.
            const QSignalBlocker block(edit);
            edit->setText(TranslateText(token));
            edit->setProperty(kShownTextProperty, edit->text());
        }
    }
    if (auto *combo = qobject_cast<QComboBox *>(o)) {
        for (int i = 0; i < combo->count(); ++i) {
            QString token = combo->itemData(i, kComboTokenRole).toString();
            if (token.isEmpty() && IsToken(combo->itemText(i))) {
                token = combo->itemText(i);
                combo->setItemData(i, token, kComboTokenRole);
            }
            if (!token.isEmpty())
                combo->setItemText(i, TranslateText(token));
        }
    }
}

// findChildren is recursive, so every descendant is reached; an action both owned by a widget and
// added to it is visited twice, and the stored token gives the same text again.
void ForEachObject(QWidget *root, const std::function<void(QObject *)> &fn)
{
    fn(root);
    for (QAction *a : root->actions())
        fn(a);
    for (QObject *o : root->findChildren<QObject *>()) {
        fn(o);
        if (auto *w = qobject_cast<QWidget *>(o))
            for (QAction *a : w->actions())
                fn(a);
    }
}

// Paints the image properties of buttons and plain widgets.
class ImagePainter : public QObject {
public:
    static ImagePainter *Instance()
    {
        // One filter object for all widgets, made on first use and kept for the process.
        static ImagePainter *painter = new ImagePainter;
        return painter;
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Returning false lets every other event reach the widget untouched.
        if (e->type() != QEvent::Paint)
            return false;
        auto *w = static_cast<QWidget *>(o);
        // A selected SButton draws its selected look itself.
        if (w->property("selected").toBool() && w->property("selectedlook").toBool())
            return false;
        // Buttons are painted entirely here: PaintButton returns true, so the button's own paint
        // does not run.
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            return PaintButton(button);
        // Other widgets get the background first and, as false lets the event through, paint their
        // own content over it.
        const QPixmap bk = Pixmap(w, "bkimage");
        if (!bk.isNull()) {
            QPainter p(w);
            p.drawPixmap(w->rect(), bk);
        }
        return false;
    }

    static QPixmap Pixmap(const QWidget *w, const char *prop)
    {
        const QString name = w->property(prop).toString();
        if (name.isEmpty())
            return {};
        // An empty property means no image; otherwise the variant for the window's DPI, from the
        // resource cache.
        return ResourceManager::Instance().Image(name, WindowDpi(w));
    }

private:
    bool PaintButton(QAbstractButton *b)
    {
        QPixmap image;
        // Images to try by state, each list ending in normalimage: disabled, then pressed (pushed,
        // hot, normal), checked, hovered, else normal alone. A pressed button without a
        // pushedimage shows its hotimage, else its normalimage.
        const char *order[4] = {"normalimage", nullptr, nullptr, nullptr};
        if (!b->isEnabled())
            order[0] = "disabledimage", order[1] = "normalimage";
        else if (b->isDown())
            order[0] = "pushedimage", order[1] = "hotimage", order[2] = "normalimage";
        else if (b->isChecked())
            order[0] = "selectedimage", order[1] = "normalimage";
        else if (b->underMouse())
            order[0] = "hotimage", order[1] = "normalimage";
        // The first property that gives a non-null pixmap wins; a null slot ends the list.
        for (const char *prop : order) {
            if (!prop)
                break;
            image = Pixmap(b, prop);
            if (!image.isNull())
                break;
        }
        // Layers: background and state image stretched over the whole button, then the foreground
        // centred, then the text.
        QPainter p(b);
        const QPixmap bk = Pixmap(b, "bkimage");
        if (!bk.isNull())
            p.drawPixmap(b->rect(), bk);
        if (!image.isNull())
            p.drawPixmap(b->rect(), image);
        const QPixmap fore = Pixmap(b, "foreimage");
        if (!fore.isNull()) {
            // A foreground that fits keeps its size, else it shrinks keeping its aspect. A 16x16
            // image in a 40x20 button is drawn at (12,2); a 64x32 one becomes 40x20.
            QSize s = fore.size().scaled(b->size(), Qt::KeepAspectRatio);
            if (fore.width() <= b->width() && fore.height() <= b->height())
                s = fore.size();
            p.drawPixmap(QRect(QPoint(0, 0), s).translated(b->rect().center() - QRect(QPoint(0, 0), s).center()), fore);
        }
        if (!b->text().isEmpty()) {
            b->style()->drawItemText(&p, b->rect(), Qt::AlignCenter | Qt::TextWordWrap, b->palette(),
                                     b->isEnabled(), b->text(), QPalette::ButtonText);
        }
        return true;
    }
};

bool HasAnyImage(const QWidget *w)
{
    static constexpr const char *kImageProperties[] = {"bkimage",       "normalimage",   "hotimage", "pushedimage",
                                                       "selectedimage", "disabledimage", "foreimage"};
    auto hasImage = [w](const char *prop) { return !w->property(prop).toString().isEmpty(); };
    // A property looked up by name walks its class's property table first;
    // asked of every widget of a window (thousands at start-up), that adds
    // up. Layouts set these as dynamic properties: only a class that
    // declares one of them (known once per class) is asked by name.
    static QHash<const QMetaObject *, bool> classDeclares;
    // Worked out on the first widget of each class and kept for the process.
    const QMetaObject *meta = w->metaObject();
    auto declared = classDeclares.constFind(meta);
    if (declared == classDeclares.cend()) {
        bool any = false;
        for (const char *prop : kImageProperties)
            any = any || meta->indexOfProperty(prop) >= 0;
        declared = classDeclares.insert(meta, any);
    }
    if (*declared)
        return std::any_of(std::begin(kImageProperties), std::end(kImageProperties), hasImage);
    // Here only dynamic properties can carry the names; one that is set but empty does not count.
    for (const QByteArray &name : w->dynamicPropertyNames())
        for (const char *prop : kImageProperties)
            if (name == prop && hasImage(prop))
                return true;
    return false;
}

// Rounds half away from zero: 3 at 1.5 gives 5, -3 at 1.5 gives -5.
int ScaleInt(int v, double f) { return int(v * f + (v >= 0 ? 0.5 : -0.5)); }

QSize ScaleLimit(QSize s, double f)
{
    // QWIDGETSIZE_MAX means no limit and is kept, so an unlimited widget stays unlimited.
    auto one = [f](int v) { return v >= QWIDGETSIZE_MAX ? v : ScaleInt(v, f); };
    return {one(s.width()), one(s.height())};
}

} // namespace

void TranslateTree(QWidget *root)
{
    ForEachObject(root, RememberAndTranslate);
}

void RetranslateTree(QWidget *root)
{
    ForEachObject(root, RememberAndTranslate);
    // The same pass as TranslateTree, then a repaint of the root.
    root->update();
}

void ApplyImages(QWidget *root)
{
    // The root first, then every descendant widget.
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : all) {
        if (!HasAnyImage(w))
            continue;
        // A label shows its background as its own pixmap stretched to fit, with no filter; its
        // other image properties are not used.
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QPixmap bk = ImagePainter::Pixmap(label, "bkimage");
            if (!bk.isNull()) {
                label->setPixmap(bk);
                label->setScaledContents(true);
            }
            continue;
        }
        if (w->property("kxOwnPaint").toBool())
            continue;  // paints its images itself
        // WA_Hover makes entering and leaving repaint the widget, which PaintButton's underMouse
        // check needs for hotimage.
        w->setAttribute(Qt::WA_Hover);
        // Removing first keeps one installation per widget when the pass runs again, as SetDPI
        // does after each scale.
        w->removeEventFilter(ImagePainter::Instance());
        w->installEventFilter(ImagePainter::Instance());
        w->update();
    }
}

void ScaleTree(QWidget *root, double factor)
{
    // A factor of 1 would change nothing; SetDPI passes new DPI over old, such as 144/96 = 1.5.
    if (factor == 1.0)
        return;
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : all) {
        const QRect g = w->geometry();
        const QSize minS = w->minimumSize(), maxS = w->maximumSize();
        // Limits are set before geometry, so the new size is not clamped by the old limits.
        w->setMinimumSize(ScaleLimit(minS, factor));
        w->setMaximumSize(ScaleLimit(maxS, factor));
        // Children get position and size scaled; a root that is a window is only resized, keeping
        // its place on screen. Width 101 at 1.5 becomes 152.
        if (w != root || !w->isWindow())
            w->setGeometry(ScaleInt(g.x(), factor), ScaleInt(g.y(), factor),
                           ScaleInt(g.width(), factor), ScaleInt(g.height(), factor));
        else
            w->resize(ScaleInt(g.width(), factor), ScaleInt(g.height(), factor));
        // Only the root and widgets with their own font are scaled; the rest inherit the scaled
        // font, and scaling them too would apply the factor twice.
        if (w == root || w->testAttribute(Qt::WA_SetFont)) {
            QFont f = w->font();
            // A font has either a point size or a pixel size, the other being -1; only the one in
            // use is scaled.
            if (f.pointSizeF() > 0)
                f.setPointSizeF(f.pointSizeF() * factor);
            else if (f.pixelSize() > 0)
                f.setPixelSize(ScaleInt(f.pixelSize(), factor));
            w->setFont(f);
        }
        if (QLayout *l = w->layout()) {
            const QMargins m = l->contentsMargins();
            l->setContentsMargins(ScaleInt(m.left(), factor), ScaleInt(m.top(), factor),
                                  ScaleInt(m.right(), factor), ScaleInt(m.bottom(), factor));
            if (l->spacing() > 0)
                l->setSpacing(ScaleInt(l->spacing(), factor));
        }
    }
}

void DisableDefaultButtons(QWidget *root)
{
    // autoDefault is cleared too, as it would let a focused button become the default one.
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

int WindowDpi(const QWidget *w)
{
    // The nearest widget carrying kxDpi, starting with w itself; SetDPI sets it on the window's
    // root.
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        const QVariant v = p->property(kDpiProperty);
        if (v.isValid())
            return v.toInt();
    }
    return 96;
}

} // namespace kx
