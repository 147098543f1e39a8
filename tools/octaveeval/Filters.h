#pragma once

#include <vector>

namespace filters
{

// Fourth-order Butterworth low-pass, in place.
void butterworthLowPass (std::vector<float>& x, double cutoffHz, double sampleRate);

// The same run forwards and then backwards: no delay at any frequency.
void zeroPhaseLowPass (std::vector<float>& x, double cutoffHz, double sampleRate);

} // namespace filters
