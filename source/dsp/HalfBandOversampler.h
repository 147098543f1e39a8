#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace grumvale
{

// Up- and down-sampling by 2, 4 or 8 through cascaded linear-phase half-band
// FIR stages: the equiripple designs and the latency of JUCE's highest-quality
// FIR oversampler, computed per block over contiguous memory instead of per
// sample over a shifting line, several times cheaper at the same result.
class HalfBandOversampler
{
public:
    // Allocates; `order` is 1 to 3 (x2 to x8).
    HalfBandOversampler (int numChannels, int order, int maximumBlockSize);
    ~HalfBandOversampler();

    int getOrder() const noexcept { return (int) upStages.size(); }
    int getFactor() const noexcept { return 1 << getOrder(); }

    // In host samples; rarely whole.
    float getLatencyInSamples() const noexcept { return latency; }

    void reset() noexcept;

    // Audio thread, at most the maximum block size. The raised-rate block
    // stays valid until the next call.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    // Down-samples the block processSamplesUp returned into `output`.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    class Stage;

    std::vector<std::unique_ptr<Stage>> upStages, downStages;
    // Each stage's output at its raised rate.
    std::vector<juce::AudioBuffer<float>> raised;
    float latency = 0.0f;
};

} // namespace grumvale
