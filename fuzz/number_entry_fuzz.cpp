// The DSP memory window's address and data edits, and the values it keeps
// in the settings file.
//
// Besides the sanitizers' checks: the text an edit shows for a value reads
// back as that value, and so does the settings file's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/number_entry.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const uint32_t typed = kx::ParseMemoryNumber(text);
    if (kx::ParseMemoryNumber(kx::FormatMemoryNumber(typed)) != typed)
        kx::fuzz::Broken("the shown number does not read back");
    if (kx::MemoryFromSettingText(kx::MemorySettingText(typed)) != typed)
        kx::fuzz::Broken("the stored number does not read back");

    const uint32_t stored = kx::MemoryFromSettingText(text);
    if (kx::MemoryFromSettingText(kx::MemorySettingText(stored)) != stored)
        kx::fuzz::Broken("a number from the settings file does not read back");
    return 0;
}
