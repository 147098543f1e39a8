/*
 * Low-pass filters a buffer in place. A fourth-order Butterworth design is run as a cascade of
 * sections, each over the whole buffer in turn. The zero-phase form runs that cascade over the
 * buffer forwards, then over the reversed buffer, and reverses it back.
 */
#include "octaveeval/Filters.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace filters
{

void butterworthLowPass (std::vector<float>& x, double cutoffHz, double sampleRate)
{
    const auto sections = juce::dsp::FilterDesign<double>::designIIRLowpassHighOrderButterworthMethod (cutoffHz,
                                                                                                       sampleRate, 4);
    for (const auto& coefficients : sections)
    {
        // Each section gets a new filter, so it starts from zero state and reads the previous
        // section's complete output.
        juce::dsp::IIR::Filter<double> filter (coefficients);
        for (auto& v : x)
            v = (float) filter.processSample (v);
    }
}

void zeroPhaseLowPass (std::vector<float>& x, double cutoffHz, double sampleRate)
{
    butterworthLowPass (x, cutoffHz, sampleRate);
    std::reverse (x.begin(), x.end());
    butterworthLowPass (x, cutoffHz, sampleRate);
    std::reverse (x.begin(), x.end());
}

} // namespace filters
