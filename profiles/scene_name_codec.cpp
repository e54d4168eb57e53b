/*
 * Converts scene names between a device's bytes in a given code page and the slot form, with iconv
 * and UTF-16LE in between. Converter owns one descriptor and falls back to kDefaultSceneCodePage
 * when the page cannot be opened. When no converter opens, both directions return an empty slot or
 * a zero-filled name. Each keeps whatever converted before a failure.
 */
#include "profiles/scene_name_codec.h"

#include "platform/log/diag_log.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace kx::profiles {
namespace {

// One conversion descriptor, closed when it goes.
class Converter {
public:
    // Between UTF-16LE and `codePage`, in the direction asked.
    Converter(const std::string &codePage, bool toPage)
    {
        cd_ = Open(codePage.c_str(), toPage);
        if (cd_ == Invalid()) {
            KX_LOG("iconv_open for code page %s failed: %s; using %s\n", codePage.c_str(), std::strerror(errno),
                   kDefaultSceneCodePage);
            // If the default page cannot be opened either, cd_ stays invalid and Ok() reports it.
            cd_ = Open(kDefaultSceneCodePage, toPage);
        }
    }
    ~Converter()
    {
        if (cd_ != Invalid())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool Ok() const { return cd_ != Invalid(); }
    // Converts as much of [in, in + inLeft) as fits `out`; errno as iconv
    // leaves it when it stops early.
    size_t Run(const char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        return iconv(cd_, const_cast<char **>(&in), &inLeft, &out, &outLeft);
    }

private:
    static iconv_t Open(const char *page, bool toPage)
    {
        return toPage ? iconv_open(page, "UTF-16LE") : iconv_open("UTF-16LE", page);
    }
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
};

} // namespace

SceneNameSlot SlotFromDeviceName(std::span<const uint8_t> bytes, const std::string &codePage)
{
    size_t length = 0;
    // The name ends at the first zero byte, at kSceneNameBytes, or at the span's end, whichever
    // comes first.
    while (length < bytes.size() && length < kSceneNameBytes && bytes[length] != 0)
        ++length;
    Converter conv(codePage, false);
    if (!conv.Ok() || length == 0)
        return SceneNameSlot{};

    char16_t units[kSceneNameBytes * 2] = {};
    const char *in = reinterpret_cast<const char *>(bytes.data());
    size_t inLeft = length;
    char *out = reinterpret_cast<char *>(units);
    size_t outLeft = sizeof(units);
    // A conversion stopped by a bad byte or a full buffer is logged, and the units written before
    // the stop are kept.
    if (conv.Run(in, inLeft, out, outLeft) == size_t(-1))
        KX_LOG("scene name: %zu of %zu bytes not converted from %s: %s\n", inLeft, length, codePage.c_str(),
               std::strerror(errno));
    // outLeft shrank by the bytes written; for example, 6 bytes used give a count of 3 UTF-16
    // units.
    const size_t count = (sizeof(units) - outLeft) / sizeof(char16_t);
    return SceneNameSlotFromUtf16(std::u16string_view(units, count));
}

DeviceSceneName DeviceNameFromSlot(const SceneNameSlot &slot, const std::string &codePage)
{
    DeviceSceneName name{};
    const std::u16string text = Utf16FromSceneNameSlot(slot);
    Converter conv(codePage, true);
    if (!conv.Ok())
        return name;

    size_t used = 0;
    for (size_t i = 0; i < text.size();) {
        // One character at a time (a surrogate pair is one), so a cut never
        // leaves half of one.
        const size_t units = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
        char buffer[16];
        const char *in = reinterpret_cast<const char *>(text.data() + i);
        size_t inLeft = units * sizeof(char16_t);
        char *out = buffer;
        size_t outLeft = sizeof(buffer);
        if (conv.Run(in, inLeft, out, outLeft) == size_t(-1)) {
            KX_LOG("scene name: a character has no form in %s (%s); sent as ?\n", codePage.c_str(),
                   std::strerror(errno));
            // A character with no form in the page is replaced by a single '?', so it takes one
            // byte.
            buffer[0] = '?';
            out = buffer + 1;
        }
        const size_t n = size_t(out - buffer);
        // The bytes after `used` stay zero from name{}, so the result is zero-padded however early
        // the loop stops.
        if (used + n > kSceneNameBytes)
            break;
        std::memcpy(name.data() + used, buffer, n);
        used += n;
        i += units;
    }
    return name;
}

} // namespace kx::profiles
