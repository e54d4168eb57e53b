/*
 * Connects profile files on disk to the text readers and writers. A load reads the whole file,
 * within kMaxProfileBytes, and hands the text to the matching reader. A save builds the text first
 * and then has ReplaceFile put it in place through the given FileOps; text the writer could not
 * build never reaches ReplaceFile.
 */
#include "profiles/profile_files.h"

#include "platform/log/diag_log.h"
#include "profiles/profile_reader.h"
#include "profiles/profile_writer.h"

namespace kx::profiles {
namespace {

std::optional<std::string> ReadText(const std::string &path, const ShowMessage &show)
{
    // A read that fails or exceeds the limit comes back with no bytes, and the open-error message
    // is shown here, so callers only test the optional.
    FileRead file = ReadWholeFile(path, kMaxProfileBytes);
    if (!file.bytes && show)
        show(kOpenError);
    return std::move(file.bytes);
}

bool Write(const std::string &path, const std::optional<std::string> &text, const FileOps &ops)
{
    if (!text)
        return false;
    if (ReplaceFile(path, *text, ops) != WriteFailure::None)
        return false;
    KX_LOG("profile %s written, %zu bytes\n", path.c_str(), text->size());
    return true;
}

} // namespace

bool LoadSceneProfile(const std::string &path, ParameterSet &target, const ShowMessage &show)
{
    const std::optional<std::string> text = ReadText(path, show);
    // The reader only ever gets text, so a failed read shows one message and leaves the target as
    // it was.
    return text && ReadSceneProfileText(*text, target, show);
}

bool LoadWholeConfig(const std::string &path, ParameterSet &live, std::span<ParameterSet, kSceneCount> scenes,
                     SceneNameSlots &names, const ShowMessage &show)
{
    const std::optional<std::string> text = ReadText(path, show);
    return text && ReadWholeConfigText(*text, live, scenes, names, show);
}

bool SaveSceneProfile(const std::string &path, const ParameterSet &live, const ShowMessage &show, const FileOps &ops)
{
    // The message follows Write's single outcome, so an unbuilt document and a failed replace both
    // show the create error.
    const bool written = Write(path, SceneProfileText(live), ops);
    if (show)
        show(written ? kSaveOk : kCreateError);
    return written;
}

bool SaveWholeConfig(const std::string &path, const ParameterSet &live,
                     std::span<const ParameterSet, kSceneCount> scenes, const SceneNameSlots &names,
                     const FileOps &ops)
{
    return Write(path, WholeConfigText(live, scenes, names), ops);
}

} // namespace kx::profiles
