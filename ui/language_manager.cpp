/*
 * Keeps up to three language tables parsed from skin XML and turns "${...}" tokens into the
 * current language's text. When the current table has no entry, a query callback is asked, and its
 * answer per token, including no answer, is cached. AddLanguage reads a file through the reader or
 * takes inline XML, collects each Text element's id and value, and makes the new language current.
 * SetLanguage switches between them by name. The Format functions fill "%d" and "%s" in translated
 * text in order, without printf.
 */
#include "ui/language_manager.h"

#include "platform/log/diag_log.h"

#include <QXmlStreamReader>
#include <vector>

namespace kx {

LanguageManager &LanguageManager::Instance()
{
    static LanguageManager manager;
    return manager;
}

void LanguageManager::SetTextQuery(TextQuery query)
{
    query_ = std::move(query);
    // A new query may answer differently, so answers cached from the old one are dropped.
    queried_.clear();
}

bool LanguageManager::AddLanguage(const QString &source, const QString &name)
{
    if (int(languages_.size()) >= kMaxLanguages) {
        KX_LOG("language %s not added: %d languages already\n", qUtf8Printable(name), kMaxLanguages);
        return false;
    }
    QByteArray xml;
    // Leading whitespace is ignored for the inline-XML test; anything else is a file name, and
    // with no reader set it fails.
    if (source.trimmed().startsWith('<')) {
        xml = source.toUtf8();
    } else if (!reader_ || !reader_(source, xml)) {
        KX_LOG("language file %s cannot be read\n", qUtf8Printable(source));
        return false;
    }

    Language lang{name, {}};
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        // Only Text elements count. One without an id is skipped; one without a value maps to an
        // empty string. For a repeated id, QHash::insert replaces the entry, so the last one wins.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Text")) {
            const auto attrs = r.attributes();
            if (attrs.hasAttribute("id"))
                lang.texts.insert(attrs.value("id").toString(), attrs.value("value").toString());
        }
    }
    // A parse error anywhere discards the whole table, texts read before it included, so no
    // partial language is registered.
    if (r.hasError()) {
        KX_LOG("language file %s does not parse: %s (line %lld)\n", qUtf8Printable(source),
               qUtf8Printable(r.errorString()), static_cast<long long>(r.lineNumber()));
        return false;
    }
    languages_.push_back(std::move(lang));
    // Each successful add makes the newest language current, so after three adds the last one is
    // shown until SetLanguage.
    current_ = int(languages_.size()) - 1;
    return true;
}

void LanguageManager::SetLanguage(const QString &name)
{
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            current_ = int(i);
            return;
        }
}

QString LanguageManager::CurrentLanguage() const
{
    return current_ >= 0 ? languages_[size_t(current_)].name : QString();
}

QString LanguageManager::GetText(const QString &token)
{
    // Only the "${" prefix is checked; a closing brace is not required.
    if (!token.startsWith(QLatin1String("${")))
        return token;
    QString text = token;
    bool found = false;
    if (current_ >= 0) {
        const auto &table = languages_[size_t(current_)].texts;
        auto it = table.constFind(token);
        if (it != table.constEnd()) {
            text = *it;
            found = true;
        }
    }
    // Found and not-found answers are both cached, so the query runs at most once per token until
    // SetTextQuery or Clear.
    if (!found && query_) {
        auto it = queried_.constFind(token);
        if (it == queried_.constEnd())
            it = queried_.insert(token, query_(token));
        if (it->has_value())
            text = **it;
    }
    // The marker is replaced even when the token comes back as itself.
    text.replace(QLatin1String("{\\n}"), QLatin1String("\n"));
    return text;
}

void LanguageManager::Clear()
{
    languages_.clear();
    current_ = -1;
    queried_.clear();
}

namespace {

// Walks the text once, and each "%d" or "%s" takes the next value whatever its letter. With values
// {"5"}, "%s of %d" gives "5 of %d". "%%" gives "%" whether or not values remain, and a lone
// trailing '%' is copied.
QString FillPlaceholders(const QString &text, const QString *values, size_t count)
{
    QString out;
    size_t next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar c = text[i + 1];
            if ((c == QLatin1Char('d') || c == QLatin1Char('s')) && next < count) {
                out += values[next++];
                ++i;
                continue;
            }
            if (c == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

QString FormatText(const QString &text, std::initializer_list<QString> values)
{
    return FillPlaceholders(text, values.begin(), values.size());
}

QString FormatInts(const QString &text, std::initializer_list<int> values)
{
    // Numbers become decimal text first so both forms share one filler; a "%s" slot here also
    // takes a number.
    std::vector<QString> numbers;
    for (int v : values)
        numbers.push_back(QString::number(v));
    return FillPlaceholders(text, numbers.data(), numbers.size());
}

QString FormatToken(const char *token, std::initializer_list<QString> values)
{
    // Translated before filling, so the placeholders come from the translation; the token is read
    // as Latin-1.
    return FormatText(Tr(QString::fromLatin1(token)), values);
}

} // namespace kx
