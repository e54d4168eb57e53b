// A band's row typed in: the frequency ("1k5" style), Q and gain texts,
// read as the band editor reads them and handed to the band edit.
//
// Input: frequency, Q and gain texts, separated by zero bytes.
//
// Besides the sanitizers' checks: the arrow keys step any frequency to one
// within 20..20000 Hz, and a frequency read back from its own digits reads
// the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "control/edits/band_edits.h"
#include "control/eq_values.h"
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
    const int hz = kx::ParseFrequencyText(fields[0]);
    if (kx::ParseFrequencyText(std::to_string(hz)) != hz)
        kx::fuzz::Broken("a frequency does not read back from its digits");
    for (bool up : {true, false}) {
        const int stepped = kx::StepFrequencyLog(hz, up);
        if (stepped < kx::kMinFrequency || stepped > kx::kMaxFrequency)
            kx::fuzz::Broken("an arrow key stepped outside 20..20000 Hz");
    }

    // As the band row hands its texts over.
    const float q = float(kx::LeadingNumber(fields[1]));
    const float gain = float(kx::LeadingNumber(fields[2]));
    for (bool up : {true, false})
        (void)kx::StepBandQ(q, up);
    kx::ParameterSet set;
    const kx::EqBand band = kx::edits::LimitEditedBand(set, 0, 0, hz, q, gain);
    (void)kx::edits::EditBand(set, 0, band, kx::edits::BandEditFrom::Row);
    return 0;
}
