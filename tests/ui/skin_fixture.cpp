/*
 * Builds password-protected skin archives in memory for tests. MakeZip writes entries into an
 * encrypted zip held in a libzip buffer source, and FixtureEntries gathers the fixture folder's
 * files. LoadFixtureSkin zips those files with any extras, loads the archive into the resource
 * manager and routes the language manager's file reader to it.
 */
#include "tests/ui/skin_fixture.h"

#include "ui/language_manager.h"
#include "ui/resource_manager.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <zip.h>

namespace kx::test {

QByteArray MakeZip(const std::map<std::string, QByteArray> &entries, const std::string &password, bool deflate)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t *za = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
    EXPECT_NE(za, nullptr);
    // Adds a reference so the buffer source outlives zip_close, which would otherwise free it; the
    // finished archive is read back from it below.
    zip_source_keep(out);
    for (const auto &[name, bytes] : entries) {
        // With freep 0 the source reads the caller's bytes without owning them; the entries map
        // outlives zip_close, when they are written.
        zip_source_t *src = zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE);
        EXPECT_GE(idx, 0) << name;
        zip_set_file_compression(za, zip_uint64_t(idx), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // Every entry gets traditional PKWARE encryption with the same password.
        EXPECT_EQ(zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_TRAD_PKWARE, password.c_str()), 0);
    }
    EXPECT_EQ(zip_close(za), 0);
    QByteArray result;
    zip_source_open(out);
    // Seeking to the end gives the archive size; the source is then rewound and read whole.
    zip_source_seek(out, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    result.resize(qsizetype(size));
    zip_source_read(out, result.data(), zip_uint64_t(size));
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&ze);
    return result;
}

std::map<std::string, QByteArray> FixtureEntries()
{
    std::map<std::string, QByteArray> entries;
    const QDir root(QStringLiteral(KX_UI_FIXTURES));
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        // Keys are paths relative to the fixture root with "/" separators, such as "xml/main.ui".
        entries[root.relativeFilePath(path).toStdString()] = f.readAll();
    }
    return entries;
}

QByteArray SolidPng(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

void LoadFixtureSkin(const std::map<std::string, QByteArray> &extra)
{
    auto entries = FixtureEntries();
    // An extra entry replaces a fixture file of the same name.
    for (const auto &[k, v] : extra)
        entries[k] = v;
    ASSERT_TRUE(ResourceManager::Instance().LoadSkin(MakeZip(entries, kFixturePassword), kFixturePassword));
    LanguageManager &lm = LanguageManager::Instance();
    // Cleared so languages added by an earlier test do not carry over into the next one.
    lm.Clear();
    lm.SetFileReader([](const QString &name, QByteArray &out) { return ResourceManager::Instance().ReadFile(name, out); });
}

} // namespace kx::test
