#include "control/equalizer_manager.h"

#include "platform/log/diag_log.h"

namespace kx {

// Scenes and profiles: placeholders until this concern is built; each logs its call.

void EqualizerManager::ReadSenceValueCallback(PostedMessage &)
{
    KX_LOG("EqualizerManager::ReadSenceValueCallback (not available in this build)\n");
}

void EqualizerManager::LoadSenceConfigFromDSP()
{
    KX_LOG("EqualizerManager::LoadSenceConfigFromDSP (not available in this build)\n");
}

void EqualizerManager::SaveSenceConfigToDSP()
{
    KX_LOG("EqualizerManager::SaveSenceConfigToDSP (not available in this build)\n");
}

void EqualizerManager::DeleteDSPSenceConfig()
{
    KX_LOG("EqualizerManager::DeleteDSPSenceConfig (not available in this build)\n");
}

void EqualizerManager::LoadSenceConfigFromFile()
{
    KX_LOG("EqualizerManager::LoadSenceConfigFromFile (not available in this build)\n");
}

void EqualizerManager::SaveSenceConfigToFile()
{
    KX_LOG("EqualizerManager::SaveSenceConfigToFile (not available in this build)\n");
}

void EqualizerManager::LoadWholeConfigFromFile()
{
    KX_LOG("EqualizerManager::LoadWholeConfigFromFile (not available in this build)\n");
}

void EqualizerManager::SaveWholeConfigToFile()
{
    KX_LOG("EqualizerManager::SaveWholeConfigToFile (not available in this build)\n");
}

} // namespace kx
