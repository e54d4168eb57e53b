#include "control/equalizer_manager.h"

#include "app/diag_log.h"

namespace kx {

// Connection: placeholders until this concern is built; each logs its call.

void EqualizerManager::ConnectDevice(bool)
{
    KX_LOG("EqualizerManager::ConnectDevice (not available in this build)\n");
}

void EqualizerManager::DisconnectDevice()
{
    KX_LOG("EqualizerManager::DisconnectDevice (not available in this build)\n");
}

void EqualizerManager::FinishConnection()
{
    KX_LOG("EqualizerManager::FinishConnection (not available in this build)\n");
}

void EqualizerManager::DevicePlugin()
{
    KX_LOG("EqualizerManager::DevicePlugin (not available in this build)\n");
}

void EqualizerManager::DevicePlugOut()
{
    KX_LOG("EqualizerManager::DevicePlugOut (not available in this build)\n");
}

void EqualizerManager::ReadMcuValueCallback(PostedMessage &)
{
    KX_LOG("EqualizerManager::ReadMcuValueCallback (not available in this build)\n");
}

} // namespace kx
