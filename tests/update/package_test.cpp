// Package preparation on real files: archives made by the fixture, the
// resource table replaced, every folder a scratch one.
#include "platform/zip/zip_entry.h"
#include "tests/update/fw_fixture.h"
#include "update/package.h"
#include "update/update_workspace.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace kx {
namespace {

using test::ArchiveEntry;
using test::FolderNames;
using test::kTestPassword;
using test::ReleaseEntries;
using test::ScratchDir;
using test::ZipBytes;

// The exact sorted contents of a ready folder: the release images, with the loader pair under
// jl_isd names, plus download.bat and kx_download from the tool archive.
const std::vector<std::string> kReadyFolder = {"app.bin",        "cfg_tool.bin", "download.bat", "dsp_image.bin",
                                               "isd_config.ini", "jl_isd.bin",   "jl_isd.fw",    "kx_download"};

std::vector<ArchiveEntry> Tool()
{
    // kx_download is packed with its executable flag, which must survive as mode 0700.
    return {{"download.bat", "exec ./kx_download\n"}, {"kx_download", "#!/bin/sh\necho tool\n", true}};
}

std::vector<ArchiveEntry> Without(std::vector<ArchiveEntry> entries, const std::string &name)
{
    // entries is taken by value, so the caller's vector is left unchanged.
    std::erase_if(entries, [&](const ArchiveEntry &e) { return e.name == name; });
    return entries;
}

std::vector<ArchiveEntry> Renamed(std::vector<ArchiveEntry> entries, std::function<std::string(std::string)> rename)
{
    for (ArchiveEntry &e : entries)
        e.name = rename(e.name);
    return entries;
}

mode_t ModeOf(const std::string &path)
{
    struct stat st{};
    // Permission bits only; 0 when stat fails, which matches no mode the tests expect.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Sets the uncompressed size every header of the zip declares for its
// entries (all of them: the fixtures hold one) to `size`.
void DeclareSize(std::string &zip, uint32_t size)
{
    // Writes size little-endian into the four bytes that start at at.
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i)
            zip[at + size_t(i)] = char(uint8_t(size >> (8 * i)));
    };
    // Scans each offset for the ZIP central directory and local header signatures, whose
    // uncompressed-size fields sit 24 and 22 bytes in. A local header with general purpose bit 3
    // set keeps its sizes in a data descriptor instead, so it is left alone. Stopping 30 bytes
    // short of the end, the fixed size of a local header, keeps the four-byte writes in range.
    for (size_t i = 0; i + 30 < zip.size(); ++i) {
        if (zip.compare(i, 4, "PK\x01\x02", 4) == 0)
            put(i + 24);  // central directory
        else if (zip.compare(i, 4, "PK\x03\x04", 4) == 0 && (uint8_t(zip[i + 6]) & 0x08) == 0)
            put(i + 22);  // local header, when it holds the sizes
    }
}

class Package : public ::testing::Test {
protected:
    // Each test starts with a complete tool archive in the resource table; tests that need a
    // different one replace it.
    void SetUp() override { resources.Set(kToolResource, ZipBytes(Tool())); }

    PackageResult Prepare(const std::vector<ArchiveEntry> &firmware, const std::string &password = kTestPassword)
    {
        return PrepareBytes(ZipBytes(firmware, password));
    }
    PackageResult PrepareBytes(const std::string &archive)
    {
        // The archive always gets the same file name in the workspace, so each Prepare overwrites
        // the last archive.
        EXPECT_TRUE(test::WriteFile(ws.File("KOV48U_MCU_UPG.bin"), archive));
        // The firmware password is fixed at kTestPassword, so an archive made with any other
        // password must fail to open.
        return PreparePackage(resources.Source(), ws.Path(), ws.File("KOV48U_MCU_UPG.bin"), kTestPassword);
    }
    std::string Folder() const { return ws.File(kPackageFolderName); }

    ScratchDir ws;
    test::MemoryResources resources;
};

TEST_F(Package, TheReleaseGetsTheNamesTheToolExpects)
{
    const PackageResult r = Prepare(ReleaseEntries());
    ASSERT_EQ(r.code, PackageCode::Ready);
    EXPECT_EQ(r.folder, Folder());
    EXPECT_EQ(r.batchFile, Folder() + "/download.bat");
    EXPECT_EQ(FolderNames(Folder()), kReadyFolder);
    // The tool archive's copy is gone; the folder and its files are the owner's alone.
    EXPECT_EQ(FolderNames(ws.Path()), (std::vector<std::string>{"KOV48U_MCU_UPG.bin", kPackageFolderName}));
    // Owner-only: the folder is 0700 and a plain file 0600.
    EXPECT_EQ(ModeOf(Folder()), 0700u);
    EXPECT_EQ(ModeOf(Folder() + "/app.bin"), 0600u);
    EXPECT_EQ(ModeOf(Folder() + "/kx_download"), 0700u);  // packed runnable, runnable again
    // ReleaseEntries()[2] is CS4953.bin, so the loader image arrives renamed to jl_isd.bin.
    EXPECT_EQ(test::ReadFile(Folder() + "/jl_isd.bin"), ReleaseEntries()[2].data);
}

TEST_F(Package, EachMissingFileHasItsCode)
{
    const struct {
        const char *missing;
        PackageCode code;
    } cases[] = {{"CS4953.bin", PackageCode::NoLoaderImage},
                 {"CS4953.fw", PackageCode::NoLoaderConfig},
                 {"app.bin", PackageCode::NoAppImage},
                 {"dsp_image.bin", PackageCode::NoDspImage}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing);
        EXPECT_EQ(Prepare(Without(ReleaseEntries(), c.missing)).code, c.code);
    }
    // A tool archive without download.bat gives NoBatchFile even though the firmware is complete.
    resources.Set(kToolResource, ZipBytes(Without(Tool(), "download.bat")));
    EXPECT_EQ(Prepare(ReleaseEntries()).code, PackageCode::NoBatchFile);
    // An empty resource table leaves no tool archive to copy.
    resources = {};
    EXPECT_EQ(Prepare(ReleaseEntries()).code, PackageCode::ToolNotCopied);
}

TEST_F(Package, SubFoldersRenamedImagesAndLetterCaseAllWork)
{
    const struct {
        const char *what;
        std::function<std::string(std::string)> rename;
    } cases[] = {
        {"sub-folders", [](std::string n) { return "KOV48U/images/" + n; }},
        {"back-slash folders", [](std::string n) { return "fw\\" + n; }},
        {"already renamed",
         [](std::string n) { return n == "CS4953.bin" ? "jl_isd.bin" : n == "CS4953.fw" ? "jl_isd.fw" : n; }},
        {"capitals", [](std::string n) {
             for (char &c : n)
                 c = char(std::toupper(static_cast<unsigned char>(c)));
             return n;
         }},
    };
    // Entries in nested folders, behind back-slashes, already renamed or in capitals must all land
    // flat under the expected lower-case names.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PackageResult r = Prepare(Renamed(ReleaseEntries(), c.rename));
        EXPECT_EQ(r.code, PackageCode::Ready);
        EXPECT_EQ(FolderNames(Folder()), kReadyFolder);
    }
}

TEST_F(Package, WrongPasswordOrNoZipExtractsNothing)
{
    const struct {
        const char *what;
        std::string archive;
    } cases[] = {
        {"wrong password", ZipBytes(ReleaseEntries(), "not-the-password")},
        {"not a zip", std::string(4000, 'k')},
        {"empty file", std::string()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PackageResult r = PrepareBytes(c.archive);
        // Each unreadable firmware archive reports NoLoaderImage and no batch file.
        EXPECT_EQ(r.code, PackageCode::NoLoaderImage);
        EXPECT_TRUE(r.batchFile.empty());
        // The tool archive is still unpacked, so the folder holds just its two files.
        EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"download.bat", "kx_download"}));
    }
    // No archive chosen at all.
    EXPECT_EQ(PreparePackage(resources.Source(), ws.Path(), "", kTestPassword).code, PackageCode::NoLoaderImage);
}

TEST_F(Package, NoEntryLandsOutsideTheFolder)
{
    std::vector<ArchiveEntry> entries = ReleaseEntries();
    entries.push_back({"../x", "up"});
    entries.push_back({"..\\..\\y", "up twice"});
    entries.push_back({"/tmp/z", "absolute"});
    entries.push_back({"images/", ""});
    entries.push_back({"images/..", "dots"});
    // Parent steps, back-slash parents and the absolute path are each reduced to their last part
    // inside the folder. The folder entry and images/.. write no file, so exactly three files are
    // added.
    ASSERT_EQ(Prepare(entries).code, PackageCode::Ready);
    EXPECT_EQ(test::ReadFile(Folder() + "/x"), "up");
    EXPECT_EQ(test::ReadFile(Folder() + "/y"), "up twice");
    EXPECT_EQ(test::ReadFile(Folder() + "/z"), "absolute");
    // Nothing landed beside the package folder in the workspace.
    EXPECT_EQ(FolderNames(ws.Path()), (std::vector<std::string>{"KOV48U_MCU_UPG.bin", kPackageFolderName}));
    EXPECT_EQ(FolderNames(Folder()).size(), kReadyFolder.size() + 3);
}

TEST_F(Package, PreparingAgainStartsFromAnEmptyFolder)
{
    std::vector<ArchiveEntry> first = ReleaseEntries(1, 30);
    first.push_back({"stale.bin", "from the first archive"});
    ASSERT_EQ(Prepare(first).code, PackageCode::Ready);
    const PackageResult again = Prepare(ReleaseEntries());
    ASSERT_EQ(again.code, PackageCode::Ready);
    EXPECT_EQ(FolderNames(Folder()), kReadyFolder);
    EXPECT_EQ(test::ReadFile(Folder() + "/jl_isd.bin"), ReleaseEntries()[2].data);  // 1.41, not 1.30
    // The second archive lacks an image: nothing of the first one stands in for it.
    EXPECT_EQ(Prepare(Without(ReleaseEntries(), "dsp_image.bin")).code, PackageCode::NoDspImage);
}

TEST_F(Package, AnEntryLargerThanItDeclaresIsNotWritten)
{
    std::string archive = ZipBytes({{"app.bin", std::string(5000, 'a')}});
    // The headers now claim 100 bytes for an entry that inflates to 5000.
    DeclareSize(archive, 100);
    ASSERT_TRUE(test::WriteFile(ws.File("bomb.bin"), archive));
    ASSERT_TRUE(std::filesystem::create_directory(ws.File("out")));
    // ExtractArchive is called directly into an empty folder, so the refused entry is seen on its
    // own.
    const ExtractResult r = ExtractArchive(ws.File("bomb.bin"), kTestPassword, ws.File("out"));
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.refused, 1);
    EXPECT_TRUE(FolderNames(ws.File("out")).empty());  // no part file left either
}

// --- the bounded entry reader (also the skin archive's) ---

zip_t *OpenZip(const std::string &bytes)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // With freep 0 libzip does not free the buffer and reads from bytes, so bytes must outlive the
    // returned zip_t; the result is null on failure.
    zip_source_t *src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    zip_t *za = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    zip_error_fini(&ze);
    return za;
}

TEST(ZipEntry, ReadsWholeEntriesWithinTheirLimits)
{
    const std::string data(5000, 'q');
    std::string zip = ZipBytes({{"e", data}});
    const struct {
        uint64_t limit;
        uint32_t declared;  // 0: as written
        bool ok;
    } cases[] = {{5000, 0, true}, {4999, 0, false}, {kMaxZipEntryBytes, 4000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " declared " << c.declared);
        // Each case patches a fresh copy of the zip.
        std::string bytes = zip;
        if (c.declared)
            DeclareSize(bytes, c.declared);
        zip_t *za = OpenZip(bytes);
        ASSERT_NE(za, nullptr);
        std::string out, error;
        const bool ok = ReadZipEntry(za, 0, kTestPassword, c.limit,
                                     [&](const char *d, size_t n) { out.append(d, n); return true; }, &error);
        EXPECT_EQ(ok, c.ok) << error;
        if (ok)
            EXPECT_EQ(out, data);
        else
            EXPECT_FALSE(error.empty());
        zip_discard(za);
    }
}

TEST(ZipEntry, AnEntryShorterThanItDeclaresIsRefused)
{
    // A skin archive from the fuzzer: xml/controls.ui inflates to its real
    // bytes, CRC and all, while every header declares 721148 of them.
    const std::string zip = test::ReadFile(KX_UPDATE_FIXTURES "/fuzz/skin-entry-declares-more.zip");
    zip_t *za = OpenZip(zip);
    ASSERT_NE(za, nullptr);
    // Finds the entry by name and reads it with the skin password, discarding the data; only
    // success and the error text matter.
    const auto read = [&](const char *name, std::string *error) {
        const zip_int64_t index = zip_name_locate(za, name, 0);
        EXPECT_GE(index, 0) << name;
        return ReadZipEntry(za, zip_uint64_t(index), KX_SKIN_PASSWORD, kMaxZipEntryBytes,
                            [](const char *, size_t) { return true; }, error);
    };
    std::string error;
    EXPECT_TRUE(read("xml/res.xml", &error)) << error;
    EXPECT_FALSE(read("xml/controls.ui", &error));
    // The error must state the declared size.
    EXPECT_NE(error.find("721148"), std::string::npos) << error;
    zip_discard(za);
}

TEST(ZipEntry, AnEntryOfAnUnknownCipherIsRefusedUnopened)
{
    // A skin archive from the fuzzer: xml/res.xml claims the strong
    // encryption no libzip reads; opening it anyway leaks inside libzip
    // (the AddressSanitizer pass of the suite tells).
    const std::string zip = test::ReadFile(KX_UPDATE_FIXTURES "/fuzz/skin-strong-encryption-flag.zip");
    zip_t *za = OpenZip(zip);
    ASSERT_NE(za, nullptr);
    std::string error;
    EXPECT_FALSE(ReadZipEntry(za, 0, KX_SKIN_PASSWORD, kMaxZipEntryBytes, [](const char *, size_t) { return true; },
                              &error));
    EXPECT_EQ(error, "Encryption method not supported");
    zip_discard(za);
}

TEST(ZipEntry, AWrongPasswordThatPassesTheHeaderCheckStillFails)
{
    // One wrong password in about 256 passes the one-byte check; reading to
    // the end (inflate, CRC) must still refuse the entry.
    const std::string zip = ZipBytes({{"e", std::string(3000, 'w')}});
    int passedCheck = 0;
    // At about one pass in 256, 4000 guesses give around 15 expected passes; the loop stops after
    // three.
    for (int i = 0; i < 4000 && passedCheck < 3; ++i) {
        const std::string password = "guess-" + std::to_string(i);
        zip_t *za = OpenZip(zip);
        ASSERT_NE(za, nullptr);
        // Opening succeeds only for a password that passes the header check; the file is closed at
        // once and the full read is tried.
        zip_file_t *f = zip_fopen_index_encrypted(za, 0, 0, password.c_str());
        if (f) {
            zip_fclose(f);
            ++passedCheck;
            std::string error;
            EXPECT_FALSE(ReadZipEntry(za, 0, password.c_str(), kMaxZipEntryBytes,
                                      [](const char *, size_t) { return true; }, &error))
                << password;
        }
        zip_discard(za);
    }
    // Fewer than three means the guesses ran out before enough of them passed the check.
    EXPECT_EQ(passedCheck, 3);
}

// --- resources copied out ---

TEST(CopyResource, EveryFailureHasItsCode)
{
    ScratchDir dir;
    test::MemoryResources res;
    res.Set("GOOD", "archive bytes");
    res.Set("EMPTY", "");
    res.Fail("UNLOADABLE", ResourceLookup::Status::LoadFailed);
    res.Fail("LOCKED", ResourceLookup::Status::LockFailed);
    const struct {
        const char *name, *type;
        std::string folder;
        CopyCode code;
    } cases[] = {
        {"GOOD", "BIN", dir.Path(), CopyCode::Written},
        {"MISSING", "BIN", dir.Path(), CopyCode::NotFound},
        {"GOOD", "TXT", dir.Path(), CopyCode::NotFound},
        {"UNLOADABLE", "BIN", dir.Path(), CopyCode::LoadFailed},
        {"EMPTY", "BIN", dir.Path(), CopyCode::Empty},
        {"LOCKED", "BIN", dir.Path(), CopyCode::LockFailed},
        {"GOOD", "BIN", dir.File("no-such-folder"), CopyCode::CreateFailed},
    };
    // The cases run in order against one file name. GOOD asked for as TXT is not found, since the
    // type must match as well.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CopyResult r = CopyResourceToTemp(res.Source(), c.folder, "copy.bin", c.name, c.type);
        EXPECT_EQ(r.code, c.code);
    }
    // copy.bin still holds GOOD's bytes after the failing cases that followed, with owner read and
    // write only.
    EXPECT_EQ(test::ReadFile(dir.File("copy.bin")), "archive bytes");
    EXPECT_EQ(ModeOf(dir.File("copy.bin")), 0600u);
}

TEST(CopyResource, AShortWriteLeavesNoFile)
{
    ScratchDir dir;
    test::MemoryResources res;
    res.Set("BIG", std::string(64 * 1024, 'b'));
    // A file size limit makes the write stop part way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, crossing the limit makes the write fail instead of ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only 4096 bytes of the 64 KiB blob can be written before the limit stops it.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const CopyResult r = CopyResourceToTemp(res.Source(), dir.Path(), "copy.bin", "BIG", "BIN");
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The handler is put back like the limit above, before any check.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r.code, CopyCode::ShortWrite);
    // The partial file was removed, leaving the folder empty.
    EXPECT_TRUE(test::FolderNames(dir.Path()).empty());
}

TEST(UpdateWorkspace, PrivateUnderTmpdirAndGoneWithEverythingInIt)
{
    ScratchDir tmp;
    // TMPDIR is saved, pointed at a scratch folder for the workspaces, then restored or unset as
    // it was.
    const char *oldTmp = std::getenv("TMPDIR");
    const std::string saved = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.Path().c_str(), 1);
    std::string path;
    {
        // Two workspaces made in a row get distinct owner-only folders directly under TMPDIR.
        auto a = UpdateWorkspace::Create(nullptr);
        auto b = UpdateWorkspace::Create(nullptr);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->Path(), b->Path());
        EXPECT_EQ(std::filesystem::path(a->Path()).parent_path(), tmp.Path());
        EXPECT_EQ(ModeOf(a->Path()), 0700u);
        path = a->Path();
        std::filesystem::create_directories(path + "/MCU_UPG/sub");
        ASSERT_TRUE(test::WriteFile(path + "/MCU_UPG/sub/f", "x"));
        // The link points back at the scratch folder, so following it during removal would empty
        // that folder.
        std::filesystem::create_symlink(tmp.Path(), path + "/MCU_UPG/link");
    }
    if (oldTmp)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    // Leaving the block destroyed both workspaces, nested files included.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(test::FolderNames(tmp.Path()).empty());  // the link was removed, not followed
    EXPECT_TRUE(std::filesystem::exists(tmp.Path()));
}

} // namespace
} // namespace kx
