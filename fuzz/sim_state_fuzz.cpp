// The simulated amplifier's state file, as it loads at start-up.
//
// Besides the sanitizers' checks: whatever a file left in the state (all
// of it, part of it, or the factory settings) saves as a file that loads
// cleanly into the very same state.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "sim/amplifier_state.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kx::fuzz::LogIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    kx::sim::AmplifierState state = kx::sim::AmplifierState::Defaults();
    std::string error;
    (void)state.FromJson(text, error);

    const std::string saved = state.ToJson();
    // The factory settings were checked once; most broken files leave just them.
    static const std::string factory = kx::sim::AmplifierState::Defaults().ToJson();
    static const bool factoryLoads = [] {
        kx::sim::AmplifierState s = kx::sim::AmplifierState::Defaults();
        std::string e;
        return s.FromJson(factory, e) && s.ToJson() == factory;
    }();
    if (!factoryLoads)
        kx::fuzz::Broken("the factory settings do not load from their own file");
    if (saved == factory)
        return 0;
    kx::sim::AmplifierState again = kx::sim::AmplifierState::Defaults();
    if (!again.FromJson(saved, error))
        kx::fuzz::Broken("a saved state does not load");
    if (again.ToJson() != saved)
        kx::fuzz::Broken("a saved state loads as another state");
    return 0;
}
