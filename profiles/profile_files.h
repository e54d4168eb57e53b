#pragma once
// Profile files on disk: the documents of profile_writer/profile_reader,
// read whole (a file of absurd size is refused unread) and written by
// replacing the file, so a failed or interrupted save leaves the previous
// file as it was. A write error is reported like a file that cannot be
// created, never as success.
#include <span>
#include <string>

#include "model/parameter_set.h"
#include "profiles/file_io.h"
#include "profiles/profile_format.h"
#include "profiles/scene_names.h"

namespace kx::profiles {

// Scene profile (.spf) into `target`. A file that cannot be opened or read
// shows "${profile_open_error}" and leaves the target untouched; the rest
// is ReadSceneProfileText's.
[[nodiscard]] bool LoadSceneProfile(const std::string &path, ParameterSet &target, const ShowMessage &show);

// Whole configuration (.wpf) into the live set, the ten scene sets and
// their name slots; unreadable as above, the rest is ReadWholeConfigText's.
[[nodiscard]] bool LoadWholeConfig(const std::string &path, ParameterSet &live,
                                   std::span<ParameterSet, kSceneCount> scenes, SceneNameSlots &names,
                                   const ShowMessage &show);

// Writes the live set as a scene profile and tells the user how it went:
// "${profile_save_ok}", or "${profile_create_error}" when nothing usable
// was written. Returns the same outcome.
bool SaveSceneProfile(const std::string &path, const ParameterSet &live, const ShowMessage &show,
                      const FileOps &ops = SystemFileOps());

// Writes a whole configuration; true when the file is complete. The caller
// tells the user.
[[nodiscard]] bool SaveWholeConfig(const std::string &path, const ParameterSet &live,
                                   std::span<const ParameterSet, kSceneCount> scenes, const SceneNameSlots &names,
                                   const FileOps &ops = SystemFileOps());

} // namespace kx::profiles
