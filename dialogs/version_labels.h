#pragma once
// The two version labels the main window and the About box share:
// "soft_version" (the program) and "inner_fw_version" (the firmware the
// panel carries), in the current language.
#include "ui/paint_manager.h"

namespace kx {

void ShowVersionLabels(CPaintManagerUI &pm);

} // namespace kx
