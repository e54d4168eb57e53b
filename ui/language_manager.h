#pragma once
// Interface languages: a token (a name between "$" "{" and "}") -> the text
// of the current language.
// QtCore only; used from the GUI thread.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kx {

class LanguageManager {
public:
    static constexpr int kMaxLanguages = 3;
    // Reads a file of the skin; false when it is missing or unreadable.
    using FileReader = std::function<bool(const QString &name, QByteArray &out)>;
    // Asked once per token that no table holds; nullopt means no answer.
    using TextQuery = std::function<std::optional<QString>(const QString &token)>;

    // The one process-wide manager the windows draw their texts through.
    static LanguageManager &Instance();

    void SetFileReader(FileReader reader) { reader_ = std::move(reader); }
    void SetTextQuery(TextQuery query);

    // `source` is a file of the skin, or the XML itself when it starts with
    // '<'. A language that cannot be read or parsed is not registered, nor
    // is a fourth one. A registered language becomes the current one.
    [[nodiscard]] bool AddLanguage(const QString &source, const QString &name);

    // Case-insensitive; an unknown name leaves the current language.
    void SetLanguage(const QString &name);
    QString CurrentLanguage() const;
    int Count() const { return int(languages_.size()); }

    // Text that is no token comes back unchanged; a token nobody knows comes
    // back as itself. "{\n}" in a text becomes a line break.
    QString GetText(const QString &token);

    // Forgets every language (tests).
    void Clear();

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };
    std::vector<Language> languages_;
    int current_ = -1;
    FileReader reader_;
    TextQuery query_;
    QHash<QString, std::optional<QString>> queried_;
};

// Shorthand for the process-wide manager.
inline QString Tr(const QString &token) { return LanguageManager::Instance().GetText(token); }

// Fill the "%d" and "%s" placeholders of a translated text in order ("%%" is
// a percent sign). Translations are data, so they never reach printf as a
// format; a placeholder without a value stays as it is.
QString FormatText(const QString &text, std::initializer_list<QString> values);
QString FormatInts(const QString &text, std::initializer_list<int> values);
// The token's translation, filled as FormatText does.
QString FormatToken(const char *token, std::initializer_list<QString> values);

} // namespace kx
