/*
 * Builds a zip archive at `path` from in-memory entries. Each entry is added from a buffer source
 * and set to deflate level 9, Unix file mode and, when a password is given, traditional PKWARE
 * encryption. Nothing is written until zip_close. Every failure discards the archive and returns
 * libzip's text, prefixed by the entry name or the path.
 */
#include "platform/zip/zip_writer.h"

#include <zip.h>

#include <cstdio>
#include <sys/stat.h>

namespace kx {

bool WriteZipArchive(const std::string &path, const std::vector<ZipWriteEntry> &entries,
                     const std::string &password, std::string *error)
{
    auto fail = [error](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    // Any existing file is removed first, so the archive is always built fresh.
    std::remove(path.c_str());
    int code = 0;
    // When opening fails, libzip gives only an error code, and it is turned into text here.
    zip_t *za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        std::string text = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return fail(path + ": " + text);
    }
    for (const ZipWriteEntry &e : entries) {
        // libzip keeps the buffer until zip_close; the entries outlive it.
        zip_source_t *src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        if (!src) {
            std::string text = zip_strerror(za);
            // Discarding abandons the archive without writing anything to `path`.
            zip_discard(za);
            return fail(e.name + ": " + text);
        }
        const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            std::string text = zip_strerror(za);
            // The source is freed here only because the add failed; after a successful add the
            // archive owns it.
            zip_source_free(src);
            zip_discard(za);
            return fail(e.name + ": " + text);
        }
        const zip_uint64_t i = zip_uint64_t(index);
        // For example, an executable entry gets S_IFREG|0755; the Unix mode goes in the upper 16
        // bits of the external attributes.
        const zip_uint32_t mode = S_IFREG | (e.executable ? 0755u : 0644u);
        if (zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, mode << 16) != 0 ||
            (!password.empty() && zip_file_set_encryption(za, i, ZIP_EM_TRAD_PKWARE, password.c_str()) != 0)) {
            std::string text = zip_strerror(za);
            zip_discard(za);
            return fail(e.name + ": " + text);
        }
    }
    // zip_close compresses, encrypts and writes every entry. On failure the archive is still open,
    // so it must be discarded.
    if (zip_close(za) != 0) {
        std::string text = zip_strerror(za);
        zip_discard(za);
        return fail(path + ": " + text);
    }
    return true;
}

} // namespace kx
