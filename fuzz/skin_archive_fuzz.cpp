// The skin archive: layouts, language files and images, read entry by
// entry with the skin's password, and its index (xml/res.xml) as start-up
// loads it.
//
// Besides the sanitizers' checks: an entry that reads is exactly as long as
// the archive says it is, and one that does not read hands out nothing.
#include <zip.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "ui/resource_manager.h"
#include "ui/skin_archive.h"

namespace {

struct Entry {
    std::string name;
    bool sized;
    zip_uint64_t size;
};

// The entries as libzip lists them, each name with the size of its first
// entry (the one a lookup by name finds).
std::vector<Entry> ListEntries(const uint8_t *data, size_t size)
{
    std::vector<Entry> entries;
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *src = zip_source_buffer_create(data, size, 0, &ze);
    zip_t *za = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    if (!za) {
        if (src)
            zip_source_free(src);
        zip_error_fini(&ze);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count && i < 64; ++i) {
        const char *name = zip_get_name(za, zip_uint64_t(i), 0);
        if (!name)
            continue;
        const zip_int64_t first = zip_name_locate(za, name, 0);
        zip_stat_t st;
        zip_stat_init(&st);
        if (first < 0 || zip_stat_index(za, zip_uint64_t(first), 0, &st) != 0)
            continue;
        entries.push_back({name, (st.valid & ZIP_STAT_SIZE) != 0, st.size});
    }
    zip_discard(za);
    zip_error_fini(&ze);
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kx::fuzz::LogIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kx::SkinArchive archive;
    std::string error;
    if (!archive.Open(data, size, KX_SKIN_PASSWORD, &error))
        return 0;
    std::vector<char> bytes;
    // The index is what start-up reads first, whether the archive has it or not.
    (void)archive.Read("xml/res.xml", bytes, &error);
    for (const Entry &e : ListEntries(data, size)) {
        if (!archive.Contains(e.name))
            kx::fuzz::Broken("a listed entry is not found by its name");
        const bool read = archive.Read(e.name, bytes, &error);
        if (!read && !bytes.empty())
            kx::fuzz::Broken("an entry that did not read handed out bytes");
        if (read && e.sized && bytes.size() != e.size)
            kx::fuzz::Broken("an entry read to another length than the archive gives");
    }

    // The index, and the layouts it names as the windows ask for them.
    kx::ResourceManager resources;
    if (!resources.LoadSkin(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), KX_SKIN_PASSWORD))
        return 0;
    QByteArray layout;
    for (const char *name : {"XML_MAIN", "XML_MSG", "XML_CONTROLS", "xml\\test_menu.xml"})
        (void)resources.ReadLayout(name, layout);
    return 0;
}
