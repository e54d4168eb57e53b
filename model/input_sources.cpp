/*
 * Holds the fixed table of input sources and looks sources up by their code.
 */
#include "model/input_sources.h"

#include <array>

#include "model/limits.h"

namespace kx {
namespace {

constexpr std::array<InputSource, kSourceCount> kSources = {{
    {0, "source_opt", 2, true},
    {1, "source_coax", 0, false},
    {2, "source_bt", 2, true},
    {3, "source_aux", 2, true},
    {4, "source_low", 0, false},
    {5, "source_hi", 4, true},
    {6, "source_dmp", 0, false},
    {7, "source_udp", 2, true},
    {8, "source_scp", 2, true},
}};

} // namespace

std::span<const InputSource> InputSources() { return kSources; }

const InputSource *FindInputSource(int32_t code)
{
    // Each entry sits at the index equal to its code, so once the range is checked the code
    // indexes the table directly.
    if (code < 0 || code >= kSourceCount)
        return nullptr;
    return &kSources[static_cast<size_t>(code)];
}

int32_t InputChannelsOfSource(int32_t code)
{
    const InputSource *source = FindInputSource(code);
    return source ? source->channels : 0;
}

} // namespace kx
