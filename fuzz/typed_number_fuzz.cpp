// Numbers typed into the channel and volume edits, read as the handlers
// read them and handed to the edits they feed.
//
// Input: the gain, delay and main-volume texts, separated by zero bytes.
//
// Besides the sanitizers' checks: a typed delay, in any unit, becomes one
// within 0..15 ms that shows in that unit as a distance within its range.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "control/channel_text.h"
#include "control/edits/channel_edits.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_fields.h"
#include "model/limits.h"
#include "model/parameter_set.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kx::fuzz::LogIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto fields = kx::fuzz::TextFields(data, size, 3);
    kx::ParameterSet set;

    // Gain: whole text as a number, in tenths, as the gain edit takes it.
    const double db = kx::TypedNumber(fields[0]);
    const double tenths = std::isfinite(db) ? std::clamp(db * 10.0, -1e6, 1e6) : 0.0;
    (void)kx::edits::SetOutputGain(set, {}, 0, static_cast<int>(std::lround(tenths)), {true, false});
    (void)kx::GainText(int(std::lround(set.channels[0].gain * 10.0f)));

    // Delay, in each unit the delay combo offers.
    const double typedDelay = kx::TypedNumber(fields[1]);
    for (int index = 0; index < 3; ++index) {
        const kx::DelayUnit unit = kx::DelayUnitFromIndex(index);
        const float ms = kx::DelayFromTyped(typedDelay, unit);
        if (!(ms >= 0.0f && ms <= kx::kMaxDelayMs))
            kx::fuzz::Broken("a typed delay left 0..15 ms");
        if (unit != kx::DelayUnit::Ms) {
            const int shown = kx::DelayDistance(ms, unit);
            const int max = unit == kx::DelayUnit::Cm ? kx::kMaxDelayCm : kx::kMaxDelayIn;
            if (shown < 0 || shown > max)
                kx::fuzz::Broken("a typed delay shows outside its unit's range");
        }
        (void)kx::DelayText(ms, unit, true);
        (void)kx::edits::SetOutputDelay(set, 0, ms, unit, true);
    }

    // Main volume and ACC: the leading integer, clamped as their edits do.
    const int typed = kx::TypedInt(fields[2]);
    (void)kx::edits::SetMainVolume(set, std::clamp(typed, kx::kMinMainVolume, kx::kMaxMainVolume));
    (void)kx::edits::SetAcc(set, std::clamp(typed, kx::kMinAcc, kx::kMaxAcc));
    (void)kx::MainVolumeText(set.mainVolume);
    return 0;
}
