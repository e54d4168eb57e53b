#pragma once
// Reading the two profile documents back into parameter sets, with every
// check of the formats, in their order, each with its message and its
// reset rule:
// - text that does not parse: "${profile_open_error}" for a scene profile,
//   "${profile_load_error}" for a whole configuration; nothing is touched;
// - a model other than ours: "${software_not_match}", the live set reset;
// - any key missing, of the wrong JSON type or with the wrong array length:
//   "${profile_load_error}", the live set reset. Values are stored as they
//   are read, so in a whole configuration the scene sets and names read
//   before the flaw keep what they got.
// The cross-mix tables are optional: a missing or malformed one is skipped,
// rows read before its flaw stay.
// A channel whose "eqSize" is above the 31 bands a channel holds (or below
// 0) is a load error, checked before anything of that channel is stored.
// A reset keeps the set's amplifier identity (model and versions from the
// handshake): a file says nothing about which amplifier is connected.
#include <span>
#include <string_view>

#include "model/parameter_set.h"
#include "profiles/profile_format.h"
#include "profiles/scene_names.h"

namespace kx::profiles {

// Scene profile (.spf) text into `target`; true when it loaded.
[[nodiscard]] bool ReadSceneProfileText(std::string_view text, ParameterSet &target, const ShowMessage &show);

// Whole configuration (.wpf) text into the live set, the ten stored-scene
// sets (scene 1 first) and their name slots; true when it loaded.
[[nodiscard]] bool ReadWholeConfigText(std::string_view text, ParameterSet &live,
                                       std::span<ParameterSet, kSceneCount> scenes, SceneNameSlots &names,
                                       const ShowMessage &show);

} // namespace kx::profiles
