#pragma once
// The two profile documents as text: one JSON object each, printed the way
// cJSON's unformatted printer prints it (no white space, no line break at
// the end), keys in the order the formats fix, reals widened from the
// model's float32.
#include <optional>
#include <span>
#include <string>

#include "model/parameter_set.h"
#include "profiles/scene_names.h"

namespace kx::profiles {

// Scene profile (.spf): one set, the live one. Empty only when memory ran out.
std::optional<std::string> SceneProfileText(const ParameterSet &live);

// Whole configuration (.wpf): the live set, the ten stored-scene sets
// (scene 1 first) and their name slots.
std::optional<std::string> WholeConfigText(const ParameterSet &live, std::span<const ParameterSet, kSceneCount> scenes,
                                           const SceneNameSlots &names);

} // namespace kx::profiles
