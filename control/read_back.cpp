#include "control/equalizer_manager.h"

#include "app/diag_log.h"

namespace kx {

// Read-back: placeholders until this concern is built; each logs its call.

void EqualizerManager::ReadDspValueCallback(PostedMessage &)
{
    KX_LOG("EqualizerManager::ReadDspValueCallback (not available in this build)\n");
}

} // namespace kx
