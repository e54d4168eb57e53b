/*
 * Loads the skin zip into the archive, reads its index xml/res.xml into two maps (resource names
 * to files, file names to other files) and serves layouts, files and images from it. ReadLayout
 * tries the resource map and then ReadFile, which tries the name as an entry and then the <File>
 * mapping; every read ends in ReadEntry. Images are decoded once per DPI and name and kept, null
 * ones included, until Reset or the next LoadSkin.
 */
#include "ui/resource_manager.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include "platform/log/diag_log.h"
#include "ui/display_scale.h"

#include <QXmlStreamReader>
#include <vector>

namespace kx {

namespace {
// Entry names use "/" only: "img\a.png" becomes "img/a.png", so index entries and requests compare
// alike.
QString Normalise(QString name)
{
    name.replace('\\', '/');
    return name;
}
} // namespace

ResourceManager &ResourceManager::Instance()
{
    static ResourceManager manager;
    return manager;
}

void ResourceManager::Reset()
{
    archive_.Close();
    resources_.clear();
    files_.clear();
    images_.clear();
}

bool ResourceManager::LoadSkin(const QByteArray &zip, const QString &password)
{
    // Reset first, so a failed load leaves nothing of an earlier skin to be served.
    Reset();
    std::string error;
    if (!archive_.Open(zip.constData(), size_t(zip.size()), password.toStdString(), &error)) {
        KX_LOG("skin archive cannot be opened: %s\n", error.c_str());
        return false;
    }
    QByteArray index;
    // logMissing is true: a skin without its index gets a log line saying why.
    if (!ReadEntry("xml/res.xml", index, true)) {
        Reset();
        return false;
    }
    QXmlStreamReader r(index);
    while (!r.atEnd()) {
        // Only start elements count; for a name given twice, the later one replaces the earlier.
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("Resource"))
            resources_.insert(a.value("name").toString(), Normalise(a.value("file").toString()));
        else if (r.name() == QLatin1String("File"))
            files_.insert(Normalise(a.value("name").toString()), Normalise(a.value("file").toString()));
    }
    // Whatever was read before the parse error is dropped with the rest.
    if (r.hasError()) {
        KX_LOG("skin index xml/res.xml does not parse: %s (line %lld)\n",
               qUtf8Printable(r.errorString()), static_cast<long long>(r.lineNumber()));
        Reset();
        return false;
    }
    return true;
}

QString ResourceManager::ResourceFile(const QString &resourceName) const
{
    return resources_.value(resourceName);
}

bool ResourceManager::ReadEntry(const QString &name, QByteArray &out, bool logMissing) const
{
    out.clear();
    const std::string entry = name.toStdString();
    // Checking first keeps an expected absence out of the log; with logMissing, Read's "no such
    // entry" is logged instead.
    if (!logMissing && !archive_.Contains(entry))
        return false;
    std::vector<char> bytes;
    std::string error;
    if (!archive_.Read(entry, bytes, &error)) {
        KX_LOG("skin entry %s cannot be read: %s\n", entry.c_str(), error.c_str());
        return false;
    }
    out = QByteArray(bytes.data(), qsizetype(bytes.size()));
    return true;
}

bool ResourceManager::ReadFile(const QString &name, QByteArray &out) const
{
    const QString n = Normalise(name);
    // The name as given is tried quietly; only the mapped name is logged when missing. Example:
    // absent "xml/x.xml" mapped to "xml/x.ui" reads that entry.
    if (ReadEntry(n, out, false))
        return true;
    auto it = files_.constFind(n);
    if (it != files_.constEnd())
        return ReadEntry(*it, out, true);
    KX_LOG("skin file %s not found\n", qUtf8Printable(n));
    return false;
}

bool ResourceManager::ReadLayout(const QString &resourceOrFile, QByteArray &out) const
{
    // Resource names are matched as given; only the file path is normalised, inside ReadFile.
    auto it = resources_.constFind(resourceOrFile);
    if (it != resources_.constEnd())
        return ReadEntry(*it, out, true);
    return ReadFile(resourceOrFile, out);
}

QPixmap ResourceManager::Image(const QString &name, int dpi)
{
    const QString plain = Normalise(name);
    // The DPI is part of the key, so one image at 96 and at 144 is cached twice: "96|img/a.png"
    // and "144|img/a.png".
    const QString key = QString::number(dpi) + '|' + plain;
    auto cached = images_.constFind(key);
    if (cached != images_.constEnd())
        return *cached;

    QPixmap pixmap;
    QByteArray bytes;
    const QString variant = QString::fromStdString(ImageVariantName(plain.toStdString(), dpi));
    // The variant is tried only when it differs from the plain name; a missing variant falls back
    // to the plain image without a log line.
    if ((variant != plain && ReadEntry(variant, bytes, false)) || ReadEntry(plain, bytes, false)) {
        // The extension names the format. Read as that format only, the
        // built-in decoder is taken at once; guessing would first ask every
        // image plug-in whether it knows the bytes, and so load them all.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, QFileInfo(plain).suffix().toLower().toLatin1());
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            pixmap = QPixmap::fromImage(image);
        else if (!pixmap.loadFromData(bytes))
            KX_LOG("skin image %s does not decode\n", qUtf8Printable(plain));
    } else {
        KX_LOG("skin image %s not found\n", qUtf8Printable(plain));
    }
    // Null pixmaps are cached too, so a missing or broken image is logged only once per DPI.
    images_.insert(key, pixmap);
    return pixmap;
}

} // namespace kx
