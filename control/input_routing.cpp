#include "control/equalizer_manager.h"

#include "platform/log/diag_log.h"

namespace kx {

// Input source and routing: placeholders until this concern is built; each logs its call.

void EqualizerManager::SetInputSource()
{
    KX_LOG("EqualizerManager::SetInputSource (not available in this build)\n");
}

void EqualizerManager::SetInputIn(int, int)
{
    KX_LOG("EqualizerManager::SetInputIn (not available in this build)\n");
}

void EqualizerManager::ToggleOutputBridge(int)
{
    KX_LOG("EqualizerManager::ToggleOutputBridge (not available in this build)\n");
}

} // namespace kx
