/*
 * Opens a zip held in a private copy of its bytes through a libzip buffer source and reads whole
 * entries by name with the stored password. Open closes any earlier archive first; Close frees the
 * archive, the bytes and the password, and the destructor calls it.
 */
#include "ui/skin_archive.h"

#include "platform/zip/zip_entry.h"

#include <zip.h>

namespace kx {

SkinArchive::~SkinArchive() { Close(); }

void SkinArchive::Close()
{
    if (za_)
        zip_discard(za_);  // also frees the source
    za_ = nullptr;
    bytes_.clear();
    password_.clear();
}

bool SkinArchive::Open(const void *data, size_t size, const std::string &password,
                       std::string *error)
{
    Close();
    // The copy must outlive the source: it is created with freep 0, so libzip reads these bytes
    // without owning them.
    bytes_.assign(static_cast<const char *>(data), static_cast<const char *>(data) + size);
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *src = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &ze);
    if (!src) {
        if (error) *error = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        bytes_.clear();
        return false;
    }
    za_ = zip_open_from_source(src, ZIP_RDONLY, &ze);
    if (!za_) {
        if (error) *error = zip_error_strerror(&ze);
        // Freed here only because opening failed; once opened, the archive owns the source.
        zip_source_free(src);
        zip_error_fini(&ze);
        bytes_.clear();
        return false;
    }
    zip_error_fini(&ze);
    // Kept only after a successful open; it is first used by a read, so a wrong one shows up
    // there.
    password_ = password;
    return true;
}

bool SkinArchive::Contains(const std::string &name) const
{
    return za_ && zip_name_locate(za_, name.c_str(), 0) >= 0;
}

bool SkinArchive::Read(const std::string &name, std::vector<char> &out, std::string *error) const
{
    out.clear();
    if (!za_) {
        if (error) *error = "no archive open";
        return false;
    }
    const zip_int64_t index = zip_name_locate(za_, name.c_str(), 0);
    if (index < 0) {
        if (error) *error = "no such entry";
        return false;
    }
    // Layouts, texts and images are small; the limit keeps an archive whose
    // entry inflates without end from taking the memory with it.
    const bool ok = ReadZipEntry(za_, zip_uint64_t(index), password_.c_str(), kMaxZipEntryBytes,
                                 [&out](const char *data, size_t size) {
                                     out.insert(out.end(), data, data + size);
                                     return true;
                                 },
                                 error);
    // A read that fails partway leaves no partial data behind.
    if (!ok)
        out.clear();
    return ok;
}

} // namespace kx
