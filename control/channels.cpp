#include "control/equalizer_manager.h"

#include "app/diag_log.h"

namespace kx {

// Output channel controls: placeholders until this concern is built; each logs its call.

void EqualizerManager::SetMainVolumeSlider()
{
    KX_LOG("EqualizerManager::SetMainVolumeSlider (not available in this build)\n");
}

void EqualizerManager::SetMainVolumeEdit()
{
    KX_LOG("EqualizerManager::SetMainVolumeEdit (not available in this build)\n");
}

void EqualizerManager::SetMainVolumeUp(bool)
{
    KX_LOG("EqualizerManager::SetMainVolumeUp (not available in this build)\n");
}

void EqualizerManager::ToggleMainMute(bool)
{
    KX_LOG("EqualizerManager::ToggleMainMute (not available in this build)\n");
}

void EqualizerManager::SetAccSlider()
{
    KX_LOG("EqualizerManager::SetAccSlider (not available in this build)\n");
}

void EqualizerManager::SetAccEdit()
{
    KX_LOG("EqualizerManager::SetAccEdit (not available in this build)\n");
}

void EqualizerManager::SetAccUp(bool)
{
    KX_LOG("EqualizerManager::SetAccUp (not available in this build)\n");
}

void EqualizerManager::ToggleAmp()
{
    KX_LOG("EqualizerManager::ToggleAmp (not available in this build)\n");
}

void EqualizerManager::ToggleRemOut1()
{
    KX_LOG("EqualizerManager::ToggleRemOut1 (not available in this build)\n");
}

void EqualizerManager::ToggleRemOut2()
{
    KX_LOG("EqualizerManager::ToggleRemOut2 (not available in this build)\n");
}

void EqualizerManager::ToggleSpkOhm()
{
    KX_LOG("EqualizerManager::ToggleSpkOhm (not available in this build)\n");
}

void EqualizerManager::SetCurChannelChange(int)
{
    KX_LOG("EqualizerManager::SetCurChannelChange (not available in this build)\n");
}

void EqualizerManager::ToggleChannelMute(int, bool)
{
    KX_LOG("EqualizerManager::ToggleChannelMute (not available in this build)\n");
}

void EqualizerManager::ToggleChannelPhase(int, bool)
{
    KX_LOG("EqualizerManager::ToggleChannelPhase (not available in this build)\n");
}

void EqualizerManager::ToggleChannelSynchronize(int, bool)
{
    KX_LOG("EqualizerManager::ToggleChannelSynchronize (not available in this build)\n");
}

void EqualizerManager::SetChVolumeSlider(int)
{
    KX_LOG("EqualizerManager::SetChVolumeSlider (not available in this build)\n");
}

void EqualizerManager::SetChVolumeEdit(int)
{
    KX_LOG("EqualizerManager::SetChVolumeEdit (not available in this build)\n");
}

void EqualizerManager::SetChVolumeUp(int, bool)
{
    KX_LOG("EqualizerManager::SetChVolumeUp (not available in this build)\n");
}

void EqualizerManager::SetChDelaySlider(int)
{
    KX_LOG("EqualizerManager::SetChDelaySlider (not available in this build)\n");
}

void EqualizerManager::SetChDelayEdit(int)
{
    KX_LOG("EqualizerManager::SetChDelayEdit (not available in this build)\n");
}

void EqualizerManager::SetChDelayUp(int, bool)
{
    KX_LOG("EqualizerManager::SetChDelayUp (not available in this build)\n");
}

void EqualizerManager::ShowChannelDelaySlider(int)
{
    KX_LOG("EqualizerManager::ShowChannelDelaySlider (not available in this build)\n");
}

void EqualizerManager::SelectOutputFromControl(int)
{
    KX_LOG("EqualizerManager::SelectOutputFromControl (not available in this build)\n");
}

void EqualizerManager::SetDelayUnit()
{
    KX_LOG("EqualizerManager::SetDelayUnit (not available in this build)\n");
}

void EqualizerManager::SetSpeakerFocus(int)
{
    KX_LOG("EqualizerManager::SetSpeakerFocus (not available in this build)\n");
}

void EqualizerManager::SetSpeakerDelayEdit(int)
{
    KX_LOG("EqualizerManager::SetSpeakerDelayEdit (not available in this build)\n");
}

void EqualizerManager::SetSpeakerDelayUp(int, bool)
{
    KX_LOG("EqualizerManager::SetSpeakerDelayUp (not available in this build)\n");
}

void EqualizerManager::FocusSpeakerDelay(int)
{
    KX_LOG("EqualizerManager::FocusSpeakerDelay (not available in this build)\n");
}

void EqualizerManager::StepRoleDelay(bool)
{
    KX_LOG("EqualizerManager::StepRoleDelay (not available in this build)\n");
}

void EqualizerManager::UpdateAllVolumeEdit()
{
    KX_LOG("EqualizerManager::UpdateAllVolumeEdit (not available in this build)\n");
}

} // namespace kx
