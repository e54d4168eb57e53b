/*
 * Exercises the language manager and text formatting. Languages come from inline XML or through a
 * file reader, and the last one accepted becomes current. GetText maps "${...}" tokens to the
 * current language's text and turns "{\n}" into a line break. A text query hook answers tokens the
 * tables lack. FormatText fills placeholders from a list of values.
 */
#include "ui/language_manager.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Raw strings keep "{\n}" as the four characters a translation file holds; GetText turns them into
// a newline.
const char *kEn = R"(<Language><Text id="${tips}" value="Tips"/><Text id="${two}" value="one{\n}two"/></Language>)";
const char *kRu = R"(<Language><Text id="${tips}" value="Подсказка"/></Language>)";
const char *kCn = R"(<Language><Text id="${tips}" value="提示"/></Language>)";

TEST(LanguageManager, TranslatesTokensOfTheCurrentLanguage)
{
    LanguageManager lm;
    ASSERT_TRUE(lm.AddLanguage(kEn, "en"));
    ASSERT_TRUE(lm.AddLanguage(kCn, "cn_zh"));
    ASSERT_TRUE(lm.AddLanguage(kRu, "ru"));
    EXPECT_EQ(lm.CurrentLanguage(), "ru");  // the last one added
    EXPECT_EQ(lm.GetText("${tips}"), QString::fromUtf8("Подсказка"));

    lm.SetLanguage("EN");  // case does not matter
    EXPECT_EQ(lm.CurrentLanguage(), "en");
    EXPECT_EQ(lm.GetText("${tips}"), "Tips");
    EXPECT_EQ(lm.GetText("${two}"), "one\ntwo");
    EXPECT_EQ(lm.GetText("${nobody_knows}"), "${nobody_knows}");
    // Text that is not a known token comes back unchanged, "{\n}" included, so the conversion
    // applies only to looked-up values.
    EXPECT_EQ(lm.GetText("plain text {\\n} stays"), "plain text {\\n} stays");

    lm.SetLanguage("de");  // unknown: the current one stays
    EXPECT_EQ(lm.CurrentLanguage(), "en");
}

TEST(LanguageManager, RejectsAFourthAndBrokenLanguages)
{
    LanguageManager lm;
    EXPECT_FALSE(lm.AddLanguage("<Language><Text id=\"${a}\"", "broken"));
    // With no file reader set, a name that is not XML cannot be loaded.
    EXPECT_FALSE(lm.AddLanguage("lan/none.xml", "nofile"));  // no reader, no file
    lm.SetFileReader([](const QString &name, QByteArray &out) {
        if (name != "lan/lan_en.xml")
            return false;
        out = kEn;
        return true;
    });
    EXPECT_TRUE(lm.AddLanguage("lan/lan_en.xml", "en"));
    EXPECT_FALSE(lm.AddLanguage("lan/lan_xx.xml", "xx"));
    EXPECT_TRUE(lm.AddLanguage(kRu, "ru"));
    EXPECT_TRUE(lm.AddLanguage(kCn, "cn_zh"));
    // Three languages at most: the fourth is refused even though its XML is valid. The current
    // language stays the last one accepted, cn_zh.
    EXPECT_FALSE(lm.AddLanguage(kEn, "fourth"));
    EXPECT_EQ(lm.Count(), 3);
    EXPECT_EQ(lm.CurrentLanguage(), "cn_zh");
    lm.SetLanguage("broken");
    EXPECT_EQ(lm.CurrentLanguage(), "cn_zh");
}

TEST(LanguageManager, AsksTheTextQueryOncePerUnknownToken)
{
    LanguageManager lm;
    ASSERT_TRUE(lm.AddLanguage(kEn, "en"));
    int asked = 0;
    // Only two questions are counted: one for ${dynamic} and one for ${unknown}. So repeat
    // lookups, found or not, are answered without asking again, and ${tips}, which the table
    // holds, never reaches the query.
    lm.SetTextQuery([&](const QString &token) -> std::optional<QString> {
        ++asked;
        if (token == "${dynamic}")
            return QString("from{\\n}query");
        return std::nullopt;
    });
    EXPECT_EQ(lm.GetText("${dynamic}"), "from\nquery");
    EXPECT_EQ(lm.GetText("${dynamic}"), "from\nquery");
    EXPECT_EQ(lm.GetText("${unknown}"), "${unknown}");
    EXPECT_EQ(lm.GetText("${unknown}"), "${unknown}");
    EXPECT_EQ(lm.GetText("${tips}"), "Tips");
    EXPECT_EQ(asked, 2);
}

// Translations are data: placeholders are filled in order, never handed to printf.
TEST(FormatText, FillsPlaceholdersInOrderAndLeavesTheRestAsData)
{
    // "%%" becomes one percent sign. A value holding "%d" is inserted as it is. Unfilled or
    // unknown sequences such as "%x" and "%n" stay as text.
    const struct { const char *text; std::initializer_list<QString> values; const char *expected; } cases[] = {
        {"%s: %d cmd", {"A", "31"}, "A: 31 cmd"},
        {"100%% of %d", {"8"}, "100% of 8"},
        {"%d of %d", {"1"}, "1 of %d"},           // a placeholder without a value stays
        {"%s", {"%d%s"}, "%d%s"},                  // a value is not filled again
        {"%x %n 50%", {"1"}, "%x %n 50%"},         // nothing printf would act on
        {"trailing %", {}, "trailing %"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.text), c.values), QString::fromUtf8(c.expected)) << c.text;
    // FormatInts does the same with integers: "%d.%d%%" with 1 and 41 gives "1.41%".
    EXPECT_EQ(FormatInts(QStringLiteral("%d.%d%%"), {1, 41}), QStringLiteral("1.41%"));
}

} // namespace
} // namespace kx
