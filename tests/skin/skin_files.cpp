/*
 * Builds the skin's windows from the files in the source tree for tests and tools. ReadSkinFile
 * reads any entry relative to SkinDir and returns an empty array when it cannot, and every caller
 * treats that as a missing file. ReadResourceIndex maps resource and file names to layout entries,
 * LoadLayout turns an entry into widgets through StandInLoader, and LoadMainWindow combines the
 * main layout with the channel settings page. Translate, Scale and ApplyImages then change a
 * loaded tree in place. Errors come back as strings, and the caller owns every widget returned.
 */
#include "tests/skin/skin_files.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace kx::skintest {

QWidget *StandInLoader::createWidget(const QString &className, QWidget *parent, const QString &name)
{
    QWidget *w = nullptr;
    if (className == "SButton")
        w = new QPushButton(parent);
    else if (className == "Curve" || className == "CircleProgress")
        w = new QWidget(parent);
    if (!w)
        return QUiLoader::createWidget(className, parent, name);
    w->setObjectName(name);
    w->setProperty("kxclass", className);
    return w;
}

// KX_SKIN_SOURCE_DIR is supplied at build time, so files are read where they sit in the source
// tree.
QString SkinDir() { return QStringLiteral(KX_SKIN_SOURCE_DIR); }

QByteArray ReadSkinFile(const QString &entry)
{
    QFile f(SkinDir() + "/" + entry);
    // An unreadable file comes back empty, the same as an empty one; callers cannot tell the two
    // apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

ResourceIndex ReadResourceIndex()
{
    ResourceIndex idx;
    const QByteArray bytes = ReadSkinFile("xml/res.xml");
    if (bytes.isEmpty()) {
        idx.error = "xml/res.xml is missing";
        return idx;
    }
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // Resource and File elements share one shape, a name and a file attribute, and differ only
        // in the map they fill. A repeated name keeps the later entry, since QHash::insert
        // replaces.
        if (xml.isStartElement() && (xml.name() == u"Resource" || xml.name() == u"File")) {
            const auto a = xml.attributes();
            auto &map = xml.name() == u"Resource" ? idx.resources : idx.files;
            map.insert(a.value("name").toString(), a.value("file").toString());
        }
    }
    // On a parse error the entries read before it are still returned along with the message.
    if (xml.hasError())
        idx.error = xml.errorString();
    return idx;
}

LanguageFile ReadLanguage(const QString &fileName)
{
    LanguageFile lang;
    const QByteArray bytes = ReadSkinFile("lan/" + fileName);
    if (bytes.isEmpty()) {
        lang.error = "lan/" + fileName + " is missing";
        return lang;
    }
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Text") {
            const QString id = xml.attributes().value("id").toString();
            QString value = xml.attributes().value("value").toString();
            // The files mark line breaks with the literal text {\n}, which is turned into a real
            // newline here.
            value.replace("{\\n}", "\n");
            // A repeated id is recorded for the duplicate check, but its last value is the one
            // kept.
            if (lang.texts.contains(id))
                lang.duplicateIds << id;
            lang.texts.insert(id, value);
        }
    }
    if (xml.hasError())
        lang.error = fileName + ": " + xml.errorString();
    return lang;
}

QWidget *LoadLayout(const QString &entry, QWidget *parent, QString *error)
{
    QByteArray bytes = ReadSkinFile(entry);
    if (bytes.isEmpty()) {
        *error = entry + " is missing";
        return nullptr;
    }
    // The buffer reads the local copy, which stays alive until load has returned.
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    StandInLoader loader;
    QWidget *w = loader.load(&buf, parent);
    // error is written through without a null check, so callers must always pass a string.
    if (!w)
        *error = entry + ": " + loader.errorString();
    return w;
}

QWidget *LoadMainWindow(QString *error)
{
    const ResourceIndex idx = ReadResourceIndex();
    QWidget *main = LoadLayout(idx.resources.value("XML_MAIN"), nullptr, error);
    if (!main)
        return nullptr;
    auto *box = main->findChild<QWidget *>("channel_settings");
    if (!box) {
        *error = "main layout has no channel_settings container";
        // The box and the page belong to main, so deleting main frees everything built so far.
        delete main;
        return nullptr;
    }
    QWidget *page = LoadLayout(idx.files.value("xml/channel_settings_mixer.xml"), box, error);
    if (!page) {
        delete main;
        return nullptr;
    }
    // Placed at the container's top-left corner, whatever position its own file gives it.
    page->move(0, 0);
    return main;
}

static QString Tr(const QString &s, const QHash<QString, QString> &texts)
{
    // Only texts starting with ${ are looked up, and an unknown token stays as it is: ${nope} is
    // shown unchanged, like plain text.
    return s.startsWith("${") ? texts.value(s, s) : s;
}

void Translate(QWidget *root, const QHash<QString, QString> &texts)
{
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    // The checks run in order, so each widget is handled by the first class it matches.
    for (QWidget *w : all) {
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(Tr(l->text(), texts));
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(Tr(b->text(), texts));
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                c->setItemText(i, Tr(c->itemText(i), texts));
        else if (auto *m = qobject_cast<QMenu *>(w))
            m->setTitle(Tr(m->title(), texts));
    }
    // Actions are not widgets, so menu items are reached through a separate search.
    for (QAction *a : root->findChildren<QAction *>())
        a->setText(Tr(a->text(), texts));
}

void Scale(QWidget *root, double factor)
{
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    // Read every font before changing any: an inherited font would otherwise be
    // scaled twice, once through its parent and once on its own.
    QList<QFont> fonts;
    for (QWidget *w : all)
        fonts << w->font();
    // With factor 1.5, a widget at (10, 20) sized 33 by 40 moves to (15, 30) sized 50 by 60, since
    // qRound takes 49.5 up to 50.
    for (qsizetype i = 0; i < all.size(); ++i) {
        QWidget *w = all[i];
        const QRect g = w->geometry();
        w->setGeometry(qRound(g.x() * factor), qRound(g.y() * factor), qRound(g.width() * factor),
                       qRound(g.height() * factor));
        QFont f = fonts[i];
        // The font read before any change is scaled and set explicitly, so each widget ends up
        // with its own font at the new size.
        f.setPointSizeF(f.pointSizeF() * factor);
        w->setFont(f);
    }
}

void ApplyImages(QWidget *root, const QString &imageDir, int scalePercent)
{
    // Anchored at the end, so only the final .png of a name is replaced.
    static const QRegularExpression ext("\\.png$");
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : all) {
        QString entry = w->property("bkimage").toString();
        if (entry.isEmpty())
            continue;
        QString file = entry.mid(entry.lastIndexOf('/') + 1);
        if (scalePercent != 100)
            file.replace(ext, QString("@%1.png").arg(scalePercent));
        // The selector names the widget itself, so the image does not spread to its children. The
        // 0 0 0 0 slices with stretch scale the whole picture to the widget.
        w->setStyleSheet(QString("#%1 { border-image: url(\"%2/%3\") 0 0 0 0 stretch stretch; }")
                             .arg(w->objectName(), imageDir, file));
    }
}

}  // namespace kx::skintest
