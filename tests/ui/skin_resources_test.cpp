/*
 * Checks the encrypted skin archive reader and the resource manager built on it. SkinArchive cases
 * open zips made by MakeZip, covering the right and wrong passwords, a size limit taken from the
 * headers, and truncated input. ResourceManager cases load the fixture skin, then look up layouts,
 * files and image variants for a given DPI.
 */
#include "tests/ui/skin_fixture.h"
#include "ui/resource_manager.h"
#include "ui/skin_archive.h"

#include <QImage>
#include <QtEndian>
#include <QBuffer>
#include <gtest/gtest.h>

namespace kx {
namespace {

using test::MakeZip;

TEST(SkinArchive, ReadsEntriesWithThePassword)
{
    // Each case runs once with deflated entries and once with stored ones.
    for (bool deflate : {true, false}) {
        const QByteArray zip = MakeZip({{"xml/a.ui", "<ui/>"}, {"images/b.png", QByteArray(5000, 'x')}}, "pw", deflate);
        SkinArchive archive;
        std::string error;
        ASSERT_TRUE(archive.Open(zip.constData(), size_t(zip.size()), "pw", &error)) << error;
        std::vector<char> out;
        ASSERT_TRUE(archive.Read("images/b.png", out, &error)) << error;
        EXPECT_EQ(out.size(), 5000u);
        // At this level names match only with "/"; the backslash form is accepted only by
        // ResourceManager::ReadFile.
        EXPECT_FALSE(archive.Read("xml\\a.ui", out, &error));
        EXPECT_FALSE(archive.Contains("nothing"));
    }
}

TEST(SkinArchive, WrongPasswordNeverYieldsData)
{
    // Stored entries: a wrong key that passes the one-byte check only
    // shows up as a CRC error at the end, so try many passwords.
    const QByteArray payload(300, 'q');
    for (bool deflate : {true, false}) {
        const QByteArray zip = MakeZip({{"xml/res.xml", payload}}, "right", deflate);
        SkinArchive archive;
        std::string error;
        // Opening succeeds with any password; the key is tested only when an entry is read.
        ASSERT_TRUE(archive.Open(zip.constData(), size_t(zip.size()), "wrong", &error));
        // Traditional encryption checks a single byte, so about one password in 256 passes that
        // check. With 400 tries, some very likely reach the data.
        for (int i = 0; i < 400; ++i) {
            SkinArchive a;
            ASSERT_TRUE(a.Open(zip.constData(), size_t(zip.size()), "wrong" + std::to_string(i), &error));
            std::vector<char> out;
            EXPECT_FALSE(a.Read("xml/res.xml", out, &error)) << "password " << i;
            // A refused read must leave the output empty, not partly filled.
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST(SkinArchive, AnEntryLargerThanItDeclaresIsRefused)
{
    // A small archive whose entry inflates far beyond the size its headers
    // give must not fill memory: reading stops where the declared size ends.
    QByteArray zip = MakeZip({{"images/big.png", QByteArray(200000, 'z')}}, "pw", true);
    // Writes 1000 into the 32-bit little-endian size field at `at`, far below the 200000 bytes the
    // entry inflates to.
    auto declare = [&](int at) { qToLittleEndian<quint32>(1000, zip.data() + at); };
    for (int i = 0; i + 30 < zip.size(); ++i) {
        // The uncompressed size sits 24 bytes after a central header signature and 22 after a
        // local one. A local header holds it only when bit 3 of its flags, at offset 6, is clear;
        // otherwise a data descriptor carries the sizes.
        if (zip.mid(i, 4) == QByteArray("PK\x01\x02", 4))
            declare(i + 24);
        else if (zip.mid(i, 4) == QByteArray("PK\x03\x04", 4) && (uchar(zip[i + 6]) & 0x08) == 0)
            declare(i + 22);
    }
    SkinArchive archive;
    std::string error;
    ASSERT_TRUE(archive.Open(zip.constData(), size_t(zip.size()), "pw", &error)) << error;
    std::vector<char> out;
    EXPECT_FALSE(archive.Read("images/big.png", out, &error));
    EXPECT_TRUE(out.empty());
}

TEST(SkinArchive, BrokenBytesFailToOpen)
{
    const QByteArray zip = MakeZip({{"xml/res.xml", "<Resources/>"}}, "pw");
    SkinArchive archive;
    std::string error;
    // Half the bytes lose the central directory at the end of the archive, so Open fails and fills
    // `error`.
    EXPECT_FALSE(archive.Open(zip.constData(), size_t(zip.size() / 2), "pw", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(archive.Open("not a zip", 9, "pw", &error));
    EXPECT_FALSE(archive.IsOpen());
}

TEST(ResourceManager, WrongPasswordLoadsNoSkin)
{
    ResourceManager &rm = ResourceManager::Instance();
    const QByteArray zip = MakeZip(test::FixtureEntries(), test::kFixturePassword);
    // A wrong password is refused at load time, and nothing stays loaded, so even the layout
    // lookup fails.
    EXPECT_FALSE(rm.LoadSkin(zip, "not-the-password"));
    EXPECT_FALSE(rm.IsLoaded());
    QByteArray out;
    EXPECT_FALSE(rm.ReadLayout("XML_MAIN", out));
    // Leaves the process-wide manager loaded again for the tests that follow.
    EXPECT_TRUE(rm.LoadSkin(zip, test::kFixturePassword));
}

TEST(ResourceManager, LooksUpResourcesAndFiles)
{
    test::LoadFixtureSkin();
    ResourceManager &rm = ResourceManager::Instance();
    // The resource ID resolves to its path inside the archive.
    EXPECT_EQ(rm.ResourceFile("XML_MAIN"), "xml/main.ui");
    QByteArray a, b;
    ASSERT_TRUE(rm.ReadLayout("XML_MSG", a));
    EXPECT_TRUE(a.contains("confirm_btn"));
    // By name as given, through the <File> mapping, and with "\" separators.
    ASSERT_TRUE(rm.ReadFile("xml/channel_settings_mixer.xml", a));
    ASSERT_TRUE(rm.ReadFile("xml\\page.ui", b));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(rm.ReadFile("xml/none.xml", a));
    // A failed read also empties the buffer, which still held the earlier layout.
    EXPECT_TRUE(a.isEmpty());
}

TEST(ResourceManager, PicksTheImageVariantForTheScale)
{
    test::LoadFixtureSkin({{"images/dot.png", test::SolidPng(4, 4, Qt::red)},
                           {"images/dot@150.png", test::SolidPng(6, 6, Qt::blue)},
                           {"images/broken.png", "not a png"}});
    ResourceManager &rm = ResourceManager::Instance();
    // At 144 dpi the "@150" variant exists and is used, so the pixel is blue; at 96 the plain red
    // image is used.
    EXPECT_EQ(rm.Image("images/dot.png", 144).toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(rm.Image("images/dot.png", 96).toImage().pixelColor(0, 0), QColor(Qt::red));
    // No @200 variant: the plain image serves.
    EXPECT_EQ(rm.Image("images/dot.png", 192).size(), QSize(4, 4));
    EXPECT_TRUE(rm.Image("images/missing.png", 96).isNull());
    // Bytes that do not decode as an image give a null pixmap.
    EXPECT_TRUE(rm.Image("images/broken.png", 96).isNull());
}

TEST(ResourceManager, AnImageNamedForAnotherFormatStillDecodes)
{
    // BMP bytes stored under a ".png" name. The image is decoded from its content, so it keeps its
    // 3 x 2 size and green colour.
    QImage bmp(3, 2, QImage::Format_RGB32);
    bmp.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(bmp.save(&buffer, "BMP"));
    test::LoadFixtureSkin({{"images/odd.png", bytes}});
    const QPixmap image = ResourceManager::Instance().Image("images/odd.png", 96);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.toImage().pixelColor(0, 0), QColor(Qt::green));
}

} // namespace
} // namespace kx
