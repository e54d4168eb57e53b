#pragma once
// The commands that send whole sets to the amplifier: a scene profile into
// the live settings, and a whole configuration (ten stored scenes, each
// named and saved, then the live settings). Built from copies of the sets,
// so a worker thread can send them while the user goes on editing.
#include <array>
#include <cstdint>
#include <vector>

#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

// One command of a transfer. `queued` marks the commands the amplifier may
// take through the worker's queue; the order of the list is the order the
// amplifier must see.
struct TransferCommand {
    CommandData command;
    bool queued = false;
};
using TransferList = std::vector<TransferCommand>;

using SceneNameBytes = std::array<uint8_t, 16>;  // a name as the amplifier stores it
using SceneNames = std::array<SceneNameBytes, kSceneCount>;
using SceneSets = std::array<ParameterSet, kSceneCount>;

// A scene profile into the live settings (scene 0): main volume and mute,
// then the set's outputs, its current source's routing and the crossing
// levels of every source row that has them.
TransferList CurrentProfileCommands(const ParameterSet &live, const WireFormat &wire);

// Stored scene `scene` (1..10) from `set`, addressed to that scene whatever
// the set's own scene number, then its name and the store.
TransferList StoredSceneCommands(const ParameterSet &set, int scene, const SceneNameBytes &name,
                                 const WireFormat &wire);

// A whole configuration: scenes 1..10, then the live set with the routing of
// every source.
TransferList WholeProfileCommands(const ParameterSet &live, const SceneSets &scenes, const SceneNames &names,
                                  const WireFormat &wire);

} // namespace kx::edits
