/*
 * Maps a band count to a fixed table of centre frequencies and builds default bands from that
 * table.
 */
#include "model/band_frequencies.h"

#include <array>

namespace kx {
namespace {

constexpr std::array<int, 11> kOctaves = {20, 40, 80, 160, 315, 630, 1250, 2500, 5000, 10000, 20000};

constexpr std::array<int, 21> kHalfOctaves = {20,   28,   40,   56,   80,   112,  160,
                                              220,  315,  450,  630,  890,  1250, 1800,
                                              2500, 3600, 5000, 7100, 10000, 14000, 20000};

constexpr std::array<int, 31> kThirdOctaves = {
    20,  25,  31,  40,   50,   63,   80,   100,  125,  160,  200,   250,   315,   400,   500,  630,
    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

} // namespace

std::span<const int> BandFrequencyTable(int bandCount)
{
    // Any count up to 11, 0 and negative counts included, takes the octave table. A count of 15
    // takes the 21 half-octave entries.
    if (bandCount <= 11)
        return kOctaves;
    if (bandCount <= 21)
        return kHalfOctaves;
    return kThirdOctaves;
}

EqBand FactoryBand(int bandCount, int index)
{
    EqBand band;
    band.eqGain = 0.0f;
    band.eqFactor = kFactoryBandQ;
    band.enable = 1;
    const std::span<const int> table = BandFrequencyTable(bandCount);
    // Entries past the table keep EqBand's default 12500 Hz. With 5 bands the octave table has 11
    // entries, so indices 11..30 stay at 12500.
    if (index >= 0 && static_cast<size_t>(index) < table.size())
        band.freq = table[static_cast<size_t>(index)];
    return band;
}

} // namespace kx
