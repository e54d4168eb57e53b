// Reads the skin straight from the source tree: layouts through a plain QUiLoader
// with stand-ins for the three custom control classes, the resource index and the
// language files. Used by the layout checks and by the screenshot tool.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUiLoader>

class QWidget;

namespace kx::skintest {

// Builds "Curve", "CircleProgress" and "SButton" as plain widgets that remember
// their class in the dynamic property "kxclass", so checks can tell them apart.
class StandInLoader : public QUiLoader {
public:
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override;
};

struct ResourceIndex {
    QHash<QString, QString> resources;  // "XML_MAIN" -> "xml/main.ui"
    QHash<QString, QString> files;      // "xml/option_menu.xml" -> "xml/option_menu.ui"
    QString error;                      // empty when the index parsed
};

struct LanguageFile {
    QHash<QString, QString> texts;      // "${tips}" -> text, "{\n}" already turned into line breaks
    QStringList duplicateIds;
    QString error;                      // empty when the file parsed
};

QString SkinDir();                                           // <source>/skin
[[nodiscard]] ResourceIndex ReadResourceIndex();
[[nodiscard]] LanguageFile ReadLanguage(const QString &fileName);  // "lan_en.xml"
[[nodiscard]] QByteArray ReadSkinFile(const QString &entry);       // "xml/main.ui"; empty when missing

// Loads a layout from the source tree; nullptr (and a message in *error) when it fails.
QWidget *LoadLayout(const QString &entry, QWidget *parent, QString *error);
// The main window as the program builds it: XML_MAIN with the channel settings page
// loaded into its "channel_settings" container.
QWidget *LoadMainWindow(QString *error);

// Replaces every "${token}" text, title and combo item with the language's text.
void Translate(QWidget *root, const QHash<QString, QString> &texts);
// Multiplies geometry and font sizes, as the display scale does.
void Scale(QWidget *root, double factor);
// Shows the "bkimage" images from a folder of rendered PNGs (variant picked by scale).
void ApplyImages(QWidget *root, const QString &imageDir, int scalePercent);

}  // namespace kx::skintest
