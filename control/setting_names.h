#pragma once
// A command as the user knows the setting it carries ("Gain of output 3"),
// in the interface language, for telling which change did not reach the
// amplifier.
#include "link/command_queue.h"

#include <QString>

namespace kx {

QString SettingName(const CommandRecord &command);

} // namespace kx
