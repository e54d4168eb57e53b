#pragma once
// Serves layouts, language files and images from the skin archive.
// One process-wide instance, used from the GUI thread.
#include "ui/skin_archive.h"

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QString>

namespace kx {

class ResourceManager {
public:
    static ResourceManager &Instance();

    // Opens the archive and reads its index "xml/res.xml". False (and a log
    // line) for bytes that are no archive, a wrong password or a missing or
    // broken index; the manager then serves nothing.
    [[nodiscard]] bool LoadSkin(const QByteArray &zip, const QString &password);
    void Reset();
    bool IsLoaded() const { return archive_.IsOpen(); }

    // The file behind a resource name ("XML_MAIN"); empty when unknown.
    QString ResourceFile(const QString &resourceName) const;

    // A file by name, as given first, then through the index's <File>
    // mapping. "\" separators are taken as "/".
    [[nodiscard]] bool ReadFile(const QString &name, QByteArray &out) const;

    // A resource name of the index, else a file name.
    [[nodiscard]] bool ReadLayout(const QString &resourceOrFile, QByteArray &out) const;

    // The image variant for the DPI, else the plain image; a null pixmap
    // (logged once) when neither exists or decodes.
    QPixmap Image(const QString &name, int dpi);

private:
    [[nodiscard]] bool ReadEntry(const QString &name, QByteArray &out, bool logMissing) const;

    SkinArchive archive_;
    QHash<QString, QString> resources_;  // "XML_MAIN" -> "xml/main.ui"
    QHash<QString, QString> files_;      // "xml/x.xml" -> "xml/x.ui"
    QHash<QString, QPixmap> images_;     // by "dpi|name"
};

} // namespace kx
