#pragma once
// The display scale of the screens this session has, with its log lines.
#include "ui/display_scale.h"

namespace kx {

DisplayScale QueryDisplayScale();

} // namespace kx
