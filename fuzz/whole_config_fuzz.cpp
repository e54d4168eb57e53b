// A whole configuration (.wpf) loaded from the profile menu.
//
// Besides the sanitizers' checks: whatever the file left in the live set,
// the ten scene sets and their names saves as a configuration that loads
// cleanly and saves again byte for byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "model/parameter_set.h"
#include "profiles/profile_reader.h"
#include "profiles/profile_writer.h"

namespace {

struct Configuration {
    kx::ParameterSet live;
    std::array<kx::ParameterSet, kx::kSceneCount> scenes;
    kx::profiles::SceneNameSlots names{};

    Configuration()
    {
        for (size_t n = 0; n < scenes.size(); ++n)
            scenes[n].scene = uint8_t(n + 1);
    }
    bool Read(std::string_view text)
    {
        return kx::profiles::ReadWholeConfigText(text, live, scenes, names, {});
    }
    std::optional<std::string> Text() const { return kx::profiles::WholeConfigText(live, scenes, names); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kx::fuzz::LogIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    // On the heap: eleven sets with their curves are large for a stack.
    const auto first = std::make_unique<Configuration>();
    (void)first->Read(text);

    const std::optional<std::string> saved = first->Text();
    if (!saved)
        kx::fuzz::Broken("a configuration does not save");
    const auto second = std::make_unique<Configuration>();
    if (!second->Read(*saved))
        kx::fuzz::Broken("a saved configuration does not load");
    if (second->Text() != saved)
        kx::fuzz::Broken("a saved configuration loads as another one");
    return 0;
}
