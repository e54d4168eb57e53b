#include "platform/zip/zip_entry.h"

#include <zip.h>

namespace kx {

namespace {

std::string CodeText(int code)
{
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return text;
}

void SetError(std::string *error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

bool ReadZipEntry(zip_t *za, uint64_t index, const char *password, uint64_t limit, const ZipChunkSink &sink,
                  std::string *error)
{
    if (!za) {
        SetError(error, "no archive open");
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0) {
        SetError(error, zip_strerror(za));
        return false;
    }
    // The declared size bounds the read as much as the limit does; an entry
    // without one is bounded by the limit alone.
    uint64_t allowed = limit;
    const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
    if (sized) {
        if (st.size > limit) {
            SetError(error, "entry of " + std::to_string(st.size) + " bytes is larger than the " +
                                std::to_string(limit) + " bytes allowed");
            return false;
        }
        allowed = st.size;
    }
    // libzip 1.7 leaks when asked to open an entry whose cipher it has no
    // code for (the strong-encryption flag): such an entry is refused here.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
        !zip_encryption_method_supported(st.encryption_method, 0)) {
        SetError(error, CodeText(ZIP_ER_ENCRNOTSUPP));
        return false;
    }
    zip_file_t *f = zip_fopen_index_encrypted(za, index, 0, password);
    if (!f) {
        SetError(error, zip_strerror(za));
        return false;
    }
    char buf[16384];
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            SetError(error, zip_file_strerror(f));
            ok = false;
            break;
        }
        total += uint64_t(n);
        if (total > allowed) {
            SetError(error, "entry inflates beyond its " + std::to_string(allowed) + " bytes");
            ok = false;
            break;
        }
        if (!sink(buf, size_t(n))) {
            SetError(error, "the entry's data could not be stored");
            ok = false;
            break;
        }
    }
    // libzip lets an entry end short of its declared size as long as its
    // CRC matches what did come: its headers are damaged, so is the archive.
    if (ok && sized && total != allowed) {
        SetError(error, "entry ends after " + std::to_string(total) + " of its " + std::to_string(allowed) +
                            " bytes");
        ok = false;
    }
    const int closeResult = zip_fclose(f);
    if (ok && closeResult != 0) {
        SetError(error, CodeText(closeResult));
        ok = false;
    }
    return ok;
}

} // namespace kx
