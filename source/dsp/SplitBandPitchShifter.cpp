/*
 * Splits each block at a crossover into a low and a high band, shifts the high band with the
 * stretcher and the low band with the splicer, each in place in its own buffer, then adds the two
 * bands into the outputs. The splicer is built with the stretcher's latency as its delay, so both
 * bands come out equally late and line up when summed. A block the buffers cannot hold, or missing
 * pointer arrays, goes to the stretcher alone.
 */
#include "dsp/SplitBandPitchShifter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace grumvale
{

// The splicer's delay is read from the stretcher here, which works because the stretcher is
// declared first and so is already built.
SplitBandPitchShifter::SplitBandPitchShifter (int sampleRate, size_t numChannels, float pitchRatio, int quality)
    : stretcher (sampleRate, numChannels, pitchRatio, quality),
      splicer ((double) sampleRate, (int) numChannels, (double) pitchRatio, stretcher.getLatencySamples()),
      low (numChannels, std::vector<float> ((size_t) maxBlockSize, 0.0f)),
      high (numChannels, std::vector<float> ((size_t) maxBlockSize, 0.0f))
{
    split.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    // The cutoff is capped at 0.4 of the rate, so it stays below Nyquist: at 2000 Hz it would be
    // 800 Hz instead of 1000.
    split.setCutoffFrequency ((float) std::min (splitFrequency, 0.4 * sampleRate));
    split.prepare ({ (double) sampleRate, (juce::uint32) maxBlockSize, (juce::uint32) numChannels });
    for (size_t c = 0; c < numChannels; ++c)
    {
        lowPointers.push_back (low[c].data());
        highPointers.push_back (high[c].data());
    }
}

void SplitBandPitchShifter::reset()
{
    stretcher.reset();
    splicer.reset();
    split.reset();
}

void SplitBandPitchShifter::process (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    // Such a block skips the split and the splicer.
    if (inputs == nullptr || outputs == nullptr || numSamples < 1 || numSamples > maxBlockSize)
    {
        stretcher.process (inputs, outputs, numSamples);
        return;
    }

    // A non-finite sample would stay in the split's state for good.
    for (size_t c = 0; c < low.size(); ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            // A missing input channel is split as silence.
            const float x = inputs[c] != nullptr ? inputs[c][i] : 0.0f;
            split.processSample ((int) c, std::isfinite (x) ? x : 0.0f, low[c][(size_t) i], high[c][(size_t) i]);
        }

    stretcher.process (highPointers.data(), highPointers.data(), numSamples);
    splicer.process (lowPointers.data(), lowPointers.data(), numSamples);

    // A missing output channel is skipped; the bands are still processed for it.
    for (size_t c = 0; c < low.size(); ++c)
        if (outputs[c] != nullptr)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] = low[c][(size_t) i] + high[c][(size_t) i];
}

} // namespace grumvale
