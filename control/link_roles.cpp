#include "control/equalizer_manager.h"

#include "platform/log/diag_log.h"

namespace kx {

// Link, lock, copy, reset, roles: placeholders until this concern is built; each logs its call.

void EqualizerManager::SetOutputReset()
{
    KX_LOG("EqualizerManager::SetOutputReset (not available in this build)\n");
}

void EqualizerManager::SetOutpuLock()
{
    KX_LOG("EqualizerManager::SetOutpuLock (not available in this build)\n");
}

void EqualizerManager::SetOutputLink()
{
    KX_LOG("EqualizerManager::SetOutputLink (not available in this build)\n");
}

void EqualizerManager::SetOutputValue(int, const std::string &)
{
    KX_LOG("EqualizerManager::SetOutputValue (not available in this build)\n");
}

void EqualizerManager::ResetMcuFactoryDefault()
{
    KX_LOG("EqualizerManager::ResetMcuFactoryDefault (not available in this build)\n");
}

} // namespace kx
