#pragma once
// The archives the program carries: the firmware release it installs and the
// download tool, found by resource name and type like any executable
// resource, and copied out to a file when an update needs them.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kx {

inline constexpr const char *kFirmwareResource = "IDR_MCU_BIN";
inline constexpr const char *kToolResource = "ID_MCU_OTHER";
inline constexpr const char *kResourceType = "BIN";

struct ResourceLookup {
    enum class Status { Found, NotFound, LoadFailed, LockFailed };
    Status status = Status::NotFound;
    const char *data = nullptr;
    size_t size = 0;
};
// Finds a resource by name and type.
using ResourceSource = std::function<ResourceLookup(std::string_view name, std::string_view type)>;

// The two archives linked into the program.
ResourceSource EmbeddedFirmwareResources();

// Results of CopyResourceToTemp.
enum class CopyCode {
    Written = 0,
    NotFound = 1,
    LoadFailed = 2,
    Empty = 3,
    LockFailed = 4,
    CreateFailed = 5,
    ShortWrite = 6,
};

struct CopyResult {
    CopyCode code = CopyCode::NotFound;
    std::string path;  // the file written (set from code CreateFailed on)
};

// Writes resource `name` of `type` to `folder`/`fileName`, readable by the
// owner only. A file left half written is removed.
[[nodiscard]] CopyResult CopyResourceToTemp(const ResourceSource &source, const std::string &folder,
                                            const std::string &fileName, std::string_view name,
                                            std::string_view type);

} // namespace kx
