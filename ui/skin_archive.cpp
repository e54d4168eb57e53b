#include "ui/skin_archive.h"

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
        zip_source_free(src);
        zip_error_fini(&ze);
        bytes_.clear();
        return false;
    }
    zip_error_fini(&ze);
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
    zip_file_t *f = zip_fopen_index_encrypted(za_, zip_uint64_t(index), 0, password_.c_str());
    if (!f) {
        if (error) *error = zip_strerror(za_);
        return false;
    }
    // A wrong password slips past the one-byte header check now and then;
    // only reading to the end (CRC, inflate) tells, so never stop at the size.
    char buf[16384];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (error) *error = zip_file_strerror(f);
            ok = false;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    const int closeResult = zip_fclose(f);
    if (ok && closeResult != 0) {
        if (error) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, closeResult);
            *error = zip_error_strerror(&ze);
            zip_error_fini(&ze);
        }
        ok = false;
    }
    if (!ok)
        out.clear();
    return ok;
}

} // namespace kx
