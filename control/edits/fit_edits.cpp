/*
 * Feeds a computed equaliser through the ordinary band edit, one band at a time, and gathers the
 * commands in band order.
 */
#include "control/edits/fit_edits.h"

#include "control/edits/band_edits.h"

namespace kx::edits {

EditResult ApplyBandSet(ParameterSet &set, std::span<const EqBand> bands)
{
    EditResult all;
    const int c = set.currOutChannel;
    if (!IsValidOutput(c) || bands.size() != set.BandsInUse(c).size())
        return all;
    for (size_t i = 0; i < bands.size(); ++i) {
        const int band = int(i);
        // Each value is limited as a typed row would be before EditBand compares and stores it.
        const EqBand value = LimitEditedBand(set, c, band, bands[i].freq, bands[i].eqFactor, bands[i].eqGain);
        all.Append(EditBand(set, band, value, BandEditFrom::Row));
    }
    return all;
}

} // namespace kx::edits
