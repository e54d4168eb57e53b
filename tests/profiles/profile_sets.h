#pragma once
// Parameter sets for the profile tests: every stored field set to values a
// default set does not have, and a comparison that names the first field
// two sets disagree on.
#include <string>
#include <vector>

#include "model/parameter_set.h"
#include "profiles/profile_format.h"

namespace kx::test {

// Every field a profile stores differs from the defaults (and from another
// seed's); fields a profile does not store keep their defaults. Reals are
// fractional (gains like -2.5 dB, Q like 0.7, delays like 1.234 ms), and
// some outputs use fewer than 31 bands.
ParameterSet Varied(int seed);

// What a whole configuration gives back for a stored scene: it carries
// neither the once-per-file values nor the input phases, and takes the live
// set's cross-mix tables.
ParameterSet AsStoredScene(ParameterSet scene, const ParameterSet &live);

// A file stores the bands in use only: a set it is read into keeps the
// bands past them. Gives `expected` those of `prior`.
void KeepBandsPastInUse(ParameterSet &expected, const ParameterSet &prior);

// "" when the sets are equal, else the name of the first field that differs.
std::string FirstDifference(const ParameterSet &expected, const ParameterSet &actual);

// Collects the tokens a reader or writer shows.
struct Shown {
    std::vector<std::string> tokens;
    profiles::ShowMessage Sink()
    {
        return [this](const char *token) { tokens.emplace_back(token); };
    }
};

} // namespace kx::test
