#pragma once
// What `dump` prints. The document is the profile file's own (the scene
// profile, or with the stored scenes the whole configuration, as `save`
// would write it), so it names every field the files name; what the
// amplifier holds besides (its identity and device-wide switches) and the
// readable scene names are added. The text form lists the same document
// one object per line.
#include <array>
#include <optional>
#include <span>
#include <string>

#include "model/parameter_set.h"
#include "profiles/scene_names.h"

namespace kx::cli {

struct StoredScenes {
    std::span<const ParameterSet, kSceneCount> sets;
    const profiles::SceneNameSlots &slots;
    std::array<std::string, kSceneCount> names;  // UTF-8, scene 1 first
};

// Indented JSON; empty only when memory ran out.
std::optional<std::string> DumpJson(const ParameterSet &live, const StoredScenes *scenes);

// Lines of "path = value" (one per scalar of the top level and per array of
// numbers) and "path: key=value ..." (the numbers and texts of one object).
std::optional<std::string> DumpText(const ParameterSet &live, const StoredScenes *scenes);

} // namespace kx::cli
