#pragma once
// An edit's commands as readable lines ("DSP_CH_LINK 01 0e 01 | 00 01 01 00 01"):
// name, packet type, command id and operation, then DATA in hex. Expected
// lines are made from the same builders, so a test reads as the list of
// commands the amplifier is to receive.
#include <cstdio>
#include <string>
#include <vector>

#include "control/edits/edit_result.h"
#include "link/command_data.h"

namespace kx::test {

inline std::string Line(const CommandData &c)
{
    std::string s = c.name;
    char buf[8];
    for (uint8_t b : {c.type, c.subcmd, c.optype}) {
        std::snprintf(buf, sizeof buf, " %02x", b);
        s += buf;
    }
    s += " |";
    for (uint8_t b : c.bytes()) {
        std::snprintf(buf, sizeof buf, " %02x", b);
        s += buf;
    }
    return c.valid ? s : s + " (invalid)";
}

inline std::vector<std::string> Lines(const edits::EditResult &r)
{
    std::vector<std::string> out;
    for (const CommandData &c : r.Commands())
        out.push_back(Line(c));
    return out;
}

inline std::vector<std::string> Lines(std::initializer_list<CommandData> commands)
{
    std::vector<std::string> out;
    for (const CommandData &c : commands)
        out.push_back(Line(c));
    return out;
}

// Roles of outputs 0..7 in one go.
inline void SetRoles(ParameterSet &set, const PerOutput &roles) { set.outputs = roles; }

} // namespace kx::test
