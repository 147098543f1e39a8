#pragma once

#include "core/OversamplingGate.h"
#include "dsp/HalfBandOversampler.h"
#include "engines/AlignmentDelay.h"
#include "engines/EngineSet.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

namespace grumvale
{

// What a change of oversampling or of the Bass Stack's quality needs, built
// off the audio thread and put in between two blocks.
struct ChainConfiguration
{
    bool changesOrder = false;
    int order = 0;
    std::unique_ptr<HalfBandOversampler> oversampler;    // none when off
    std::unique_ptr<BassStackEngine::Shifters> shifters; // none when they stay
    ChainConfiguration* nextRetired = nullptr;
};

// The engines and what joins them: the clean path, the Bass Stack and the Sub
// Engine in parallel at the host rate, met at the Bass Stack's latency (the
// Sub Engine hears its input earlier by its look-ahead); their
// sum, up-sampled when oversampling is on and a modulation engine is awake,
// through the Wobbler, the Rumbler and the Shaker; down-sampled again.
class EngineSection
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxOrder = 3;

    // While no block runs; the engines already hold their settings.
    void prepare (double sampleRate, int blockSize, int numChannels, int order);
    void release();

    // Audio thread.
    void process (juce::AudioBuffer<float>& buffer, bool bassSolo, bool subSolo) noexcept;

    // Audio thread, between two blocks: puts in what the configuration
    // carries and hands the parts it replaced back through it.
    void install (ChainConfiguration& configuration) noexcept;

    // Any thread but the audio thread: an oversampler for the prepared
    // channels and block size. Preparation and a live change build the same.
    std::unique_ptr<HalfBandOversampler> makeOversampler (int order) const;

    // The latency the host is told, in whole host samples.
    static int latencyFor (int bassLatency, double resamplingLatency) noexcept;
    int getLatencySamples() const noexcept { return reportedLatency; }

    // The longest latency any setting can give at the prepared rate.
    int getLongestLatencySamples() const noexcept
    {
        return engines.bassStack.getMaximumLatencySamples() + longestResamplingDelay;
    }

    // The order in force (-1 after a change to "Off", as before a
    // preparation) and its oversampler, readable from any thread.
    int getOversamplingOrder() const noexcept { return publishedOrder.load (std::memory_order_acquire); }
    const HalfBandOversampler* getOversampler() const noexcept
    {
        return publishedOversampler.load (std::memory_order_acquire);
    }

    // The clean path's delay at the host rate, and the padding, in samples at
    // the raised rate, that the oversampled section adds to reach a whole
    // number of host samples.
    int getEngineDelaySamples() const noexcept { return (int) cleanDelay.getDelay(); }
    int getSectionPaddingSamples() const noexcept { return (int) paddingDelay.getDelay(); }

    EngineSet engines;

private:
    void prepareSeriesEngines (int order) noexcept;
    void alignPaths() noexcept;
    void processParallelPaths (juce::AudioBuffer<float>& buffer, bool bassSolo, bool subSolo) noexcept;
    void processOversampled (juce::AudioBuffer<float>& buffer) noexcept;
    void restartOversampledSection() noexcept;
    void processOversampledPiece (juce::AudioBuffer<float>& piece) noexcept;

    // Longer than any oversampler's latency, in host samples.
    static constexpr int longestResamplingDelay = 256;

    double hostSampleRate = 44100.0;
    int preparedChannels = 0, preparedBlockSize = 0;

    std::unique_ptr<HalfBandOversampler> oversampler;
    int currentOrder = 0;
    int reportedLatency = 0;
    std::atomic<int> publishedOrder { -1 };
    std::atomic<const HalfBandOversampler*> publishedOversampler { nullptr };

    juce::AudioBuffer<float> bassStackBuffer, subEngineBuffer;

    // The clean path and the Sub Engine's input at the host rate, and the
    // padding of the oversampled section at its raised rate.
    AlignmentDelay cleanDelay, subEngineDelay, paddingDelay;
    OversamplingGate gate;
};

} // namespace grumvale
