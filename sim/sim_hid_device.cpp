#include "sim/sim_hid_device.h"

#include "sim/sim_amplifier.h"

#include <sys/prctl.h>

namespace kx::sim {
namespace {

// The endpoint's 1 ms polls are timed waits on the caller's thread. The
// kernel lets a thread's timed wait end up to its timer slack late (50 us
// by default), which would add to every report what a USB interrupt
// endpoint does not; the thread that waits on the simulated wire asks for
// exact wake-ups once.
void ExactTimersOnThisThread()
{
    thread_local const bool exact = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)exact;
}

} // namespace

SimHidDevice::SimHidDevice(std::shared_ptr<SimulatedAmplifier> amplifier) : amplifier_(std::move(amplifier)) {}

SimHidDevice::~SimHidDevice()
{
    Close();
}

bool SimHidDevice::Open(uint16_t vendorId, uint16_t productId)
{
    if (vendorId != 0x0483 || productId != 0x5750) {
        openError_ = HidOpenError::NotFound;
        errorText_ = "No HID devices with requested VID/PID found in the system.";
        return false;
    }
    if (!amplifier_->OpenHandle(generation_, openError_)) {
        errorText_ = openError_ == HidOpenError::NoPermission
                         ? "Permission denied"
                         : "No HID devices with requested VID/PID found in the system.";
        return false;
    }
    closed_.store(false);
    open_.store(true);
    errorText_.clear();
    return true;
}

bool SimHidDevice::ReadString(HidString which, std::wstring &out)
{
    if (!open_.load() || amplifier_->DescriptorStringsFail())
        return false;
    switch (which) {
    case HidString::Manufacturer: out = L"KX Audio"; return true;
    case HidString::Product: out = L"KOV 4.8pin DSP"; return true;
    case HidString::SerialNumber: out = L"SIM000001"; return true;
    case HidString::Indexed1: break;   // as on hidraw: not supported
    }
    errorText_ = "hid_get_indexed_string: not supported by hidraw";
    return false;
}

bool SimHidDevice::SetNonBlocking(bool)
{
    return open_.load();
}

int SimHidDevice::Write(const uint8_t *report, size_t length)
{
    ExactTimersOnThisThread();
    if (!open_.load() || closed_.load()) {
        errorText_ = "device not open";
        return -1;
    }
    const int result = amplifier_->WriteReport(generation_, report, length);
    if (result < 0)
        errorText_ = "Input/output error: the device was disconnected";
    return result;
}

int SimHidDevice::ReadTimeout(uint8_t *buffer, size_t length, int timeoutMs)
{
    ExactTimersOnThisThread();
    if (!open_.load() || closed_.load()) {
        errorText_ = "device not open";
        return -1;
    }
    const int result = amplifier_->ReadReport(generation_, closed_, buffer, length, timeoutMs);
    if (result < 0)
        errorText_ = "Input/output error: the device was disconnected";
    return result;
}

void SimHidDevice::Close()
{
    if (!open_.exchange(false))
        return;
    closed_.store(true);
    amplifier_->HandleClosed();
}

} // namespace kx::sim
