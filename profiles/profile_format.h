#pragma once
// What both profile formats share: the messages the readers and writers
// show, and how they show them.
#include <cctype>
#include <functional>
#include <optional>
#include <string_view>

namespace kx::profiles {

enum class ProfileKind { Scene, Whole };

// The kind a file name's extension names, in either case: ".spf" a scene
// profile, ".wpf" a whole configuration; none for any other name, or for a
// name that is only the extension.
inline std::optional<ProfileKind> ProfileKindOfName(std::string_view name)
{
    if (name.size() <= 4)
        return std::nullopt;
    std::string_view ext = name.substr(name.size() - 4);
    auto is = [&](std::string_view wanted) {
        for (size_t i = 0; i < wanted.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(ext[i])) != wanted[i])
                return false;
        return true;
    };
    if (is(".spf"))
        return ProfileKind::Scene;
    if (is(".wpf"))
        return ProfileKind::Whole;
    return std::nullopt;
}

// Text tokens of the one-button "${tips}" box.
inline constexpr const char *kOpenError = "${profile_open_error}";
inline constexpr const char *kLoadError = "${profile_load_error}";
inline constexpr const char *kModelMismatch = "${software_not_match}";
inline constexpr const char *kCreateError = "${profile_create_error}";
inline constexpr const char *kSaveOk = "${profile_save_ok}";

// Shows a message to the user; the caller owns the window it appears over.
// Readers and writers call it at the point of the flow where the user must
// learn the outcome, so the log lines around it keep their order.
using ShowMessage = std::function<void(const char *token)>;

// A profile file larger than this is refused unread: a whole configuration
// of eleven full sets is about 0.2 MB.
inline constexpr long long kMaxProfileBytes = 8ll << 20;

} // namespace kx::profiles
