#pragma once
// Value rules of the crossover and band editors, free of any window: how a
// typed frequency reads, how the arrow keys step a frequency or a Q.
#include <optional>
#include <string>

namespace kx {

// A typed frequency: "1k5" is 1500, "12k5" 12500, "2k" 2000, "1.5k" 1000
// (the digit after the k counts hundreds); otherwise the leading integer.
// Text that is no number reads as 0.
int ParseFrequencyText(const std::string &text);

// One of 200 logarithmic steps between 20 and 20000 Hz, up or down; a step
// that would round back onto `hz` is taken twice as far.
int StepFrequencyLog(int hz, bool up);

// The arrow-key step of a band's Q (0.05); nullopt when Q already sits at the
// end it moves towards. The result may pass 9.0 by a hair: the band edit
// that follows clamps it.
std::optional<float> StepBandQ(float q, bool up);

// Leading number (a decimal point allowed); 0 when there is none.
double LeadingNumber(const std::string &text);

} // namespace kx
