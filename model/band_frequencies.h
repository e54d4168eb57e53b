#pragma once
// Centre frequencies that factory bands take, chosen by the output's band count.
#include <span>

#include "model/eq_band.h"

namespace kx {

// Up to 11 bands: octaves; 12..21: half octaves; 22 and more: third octaves.
std::span<const int> BandFrequencyTable(int bandCount);

// The factory band `index` of an output with `bandCount` bands in use:
// 0 dB, Q 5.8, enabled, at entry `index` of the table. An index past the end
// of the table (a stored band beyond the ones in use) keeps the frequency of
// a band built without values.
EqBand FactoryBand(int bandCount, int index);

} // namespace kx
