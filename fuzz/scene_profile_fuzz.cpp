// A scene profile (.spf) opened from the profile menu.
//
// Besides the sanitizers' checks: whatever the file left in the live set
// (the profile, the reset after a bad one, or the set untouched) saves as
// a profile that opens cleanly and saves again byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "model/parameter_set.h"
#include "profiles/profile_reader.h"
#include "profiles/profile_writer.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kx::fuzz::LogIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    kx::ParameterSet live;
    (void)kx::profiles::ReadSceneProfileText(text, live, {});

    const std::optional<std::string> saved = kx::profiles::SceneProfileText(live);
    if (!saved)
        kx::fuzz::Broken("a set does not save");
    kx::ParameterSet again;
    if (!kx::profiles::ReadSceneProfileText(*saved, again, {}))
        kx::fuzz::Broken("a saved profile does not open");
    if (kx::profiles::SceneProfileText(again) != saved)
        kx::fuzz::Broken("a saved profile opens as another set");
    return 0;
}
