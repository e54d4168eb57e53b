#pragma once
// What one edit of the parameter set decided: the commands that bring the
// amplifier in line, in the order they go out, and which parts of which
// outputs changed, so the window refreshes just those views from the model.
#include <array>
#include <cstdint>
#include <vector>

#include "link/command_data.h"
#include "model/limits.h"

namespace kx::edits {

// Views an edit can leave stale. Per-output ones are marked on the output
// they belong to; the rest are global.
enum class View : uint32_t {
    None = 0,
    // per output
    Gain = 1u << 0,
    Mute = 1u << 1,
    Phase = 1u << 2,
    Delay = 1u << 3,
    Crossover = 1u << 4,
    Bands = 1u << 5,      // band values or enable flags
    Bypass = 1u << 6,     // the output's EQ bypass flag
    Sync = 1u << 7,       // membership of the synchronise group
    Role = 1u << 8,       // the role's label on the output's button and its place in the car picture
    // global
    LinkLock = 1u << 22,  // link and lock buttons, and what they leave enabled
    Bridge = 1u << 23,    // the four bridge options
    // The current output (and with it the partner) is selected again: the
    // link partners or the current output itself changed.
    Selection = 1u << 24,
    MainVolume = 1u << 16,
    MainMute = 1u << 17,
    Acc = 1u << 18,
    Switches = 1u << 19,  // amplifier, remote outputs, impedance
    Source = 1u << 20,    // the input source in use
    Routing = 1u << 21,   // routing masks, crossing levels and phases
};

constexpr View operator|(View a, View b) { return View(uint32_t(a) | uint32_t(b)); }
constexpr bool Has(uint32_t set, View v) { return (set & uint32_t(v)) != 0; }

// How the amplifier wants some values framed; read from the handshake's
// facts by the caller, so the edits themselves stay free of the device.
struct WireFormat {
    bool trimTwoByte = false;
    int mixFormat = 4;  // below 9 a routing mask is one byte, else two
};

class EditResult {
public:
    void Send(CommandData command) { commands_.push_back(command); }
    void Mark(int output, View view)
    {
        if (IsValidOutput(output))
            outputs_[size_t(output)] |= uint32_t(view);
    }
    void MarkGlobal(View view) { global_ |= uint32_t(view); }
    // Another edit's commands follow this one's.
    void Append(const EditResult &later);

    const std::vector<CommandData> &Commands() const { return commands_; }
    bool Changed(int output, View view) const
    {
        return IsValidOutput(output) && Has(outputs_[size_t(output)], view);
    }
    // Any output (or the global views) changed in this view.
    bool Changed(View view) const;
    bool Empty() const;

private:
    std::vector<CommandData> commands_;
    std::array<uint32_t, kOutputCount> outputs_{};
    uint32_t global_ = 0;
};

} // namespace kx::edits
