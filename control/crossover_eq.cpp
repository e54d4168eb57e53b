#include "control/equalizer_manager.h"

#include "app/diag_log.h"

namespace kx {

// Crossover and equaliser: placeholders until this concern is built; each logs its call.

void EqualizerManager::SetHpFreqEdit()
{
    KX_LOG("EqualizerManager::SetHpFreqEdit (not available in this build)\n");
}

void EqualizerManager::SetLpFreqEdit()
{
    KX_LOG("EqualizerManager::SetLpFreqEdit (not available in this build)\n");
}

void EqualizerManager::SetHpFreqUp(bool)
{
    KX_LOG("EqualizerManager::SetHpFreqUp (not available in this build)\n");
}

void EqualizerManager::SetLpFreqUp(bool)
{
    KX_LOG("EqualizerManager::SetLpFreqUp (not available in this build)\n");
}

void EqualizerManager::SetHpType()
{
    KX_LOG("EqualizerManager::SetHpType (not available in this build)\n");
}

void EqualizerManager::SetLpType()
{
    KX_LOG("EqualizerManager::SetLpType (not available in this build)\n");
}

void EqualizerManager::SetHpSlope()
{
    KX_LOG("EqualizerManager::SetHpSlope (not available in this build)\n");
}

void EqualizerManager::SetLpSlope()
{
    KX_LOG("EqualizerManager::SetLpSlope (not available in this build)\n");
}

void EqualizerManager::SetEqFreqUp(int, bool)
{
    KX_LOG("EqualizerManager::SetEqFreqUp (not available in this build)\n");
}

void EqualizerManager::SetEqQUp(int, bool)
{
    KX_LOG("EqualizerManager::SetEqQUp (not available in this build)\n");
}

void EqualizerManager::SetEqGainUp(int, bool)
{
    KX_LOG("EqualizerManager::SetEqGainUp (not available in this build)\n");
}

void EqualizerManager::SetEqSlider(int)
{
    KX_LOG("EqualizerManager::SetEqSlider (not available in this build)\n");
}

void EqualizerManager::SetChEqEdit(int)
{
    KX_LOG("EqualizerManager::SetChEqEdit (not available in this build)\n");
}

void EqualizerManager::HighlightBand(int)
{
    KX_LOG("EqualizerManager::HighlightBand (not available in this build)\n");
}

void EqualizerManager::OnEqEnable(int)
{
    KX_LOG("EqualizerManager::OnEqEnable (not available in this build)\n");
}

void EqualizerManager::EqualizerCallback(int, int)
{
    KX_LOG("EqualizerManager::EqualizerCallback (not available in this build)\n");
}

void EqualizerManager::ShowOutputCurve(int, bool)
{
    KX_LOG("EqualizerManager::ShowOutputCurve (not available in this build)\n");
}

void EqualizerManager::RefreshCurve()
{
    KX_LOG("EqualizerManager::RefreshCurve (not available in this build)\n");
}

void EqualizerManager::SetOutputEqReset()
{
    KX_LOG("EqualizerManager::SetOutputEqReset (not available in this build)\n");
}

void EqualizerManager::SetOutputBypass()
{
    KX_LOG("EqualizerManager::SetOutputBypass (not available in this build)\n");
}

void EqualizerManager::SwitchEqMode()
{
    KX_LOG("EqualizerManager::SwitchEqMode (not available in this build)\n");
}

void EqualizerManager::UpdateEqualizer(int)
{
    KX_LOG("EqualizerManager::UpdateEqualizer (not available in this build)\n");
}

} // namespace kx
