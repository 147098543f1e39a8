#include "core/EngineSection.h"

#include <cmath>

namespace grumvale
{

namespace
{
// Grows a buffer that is too small, never shrinks one; the prepared size
// never needs to grow.
void fitBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
        buffer.setSize (numChannels, numSamples, false, false, true);
}
} // namespace

void EngineSection::prepare (double sampleRate, int blockSize, int numChannels, int order)
{
    hostSampleRate = sampleRate;
    preparedChannels = numChannels;
    preparedBlockSize = std::max (1, blockSize);

    for (auto* path : { &bassStackBuffer, &subEngineBuffer })
    {
        path->setSize (numChannels, preparedBlockSize);
        path->clear();
    }

    const juce::dsp::ProcessSpec hostSpec { sampleRate, (juce::uint32) preparedBlockSize, (juce::uint32) numChannels };
    engines.subEngine.setOversamplingFactor (1);
    engines.subEngine.prepare (hostSpec);
    engines.bassStack.prepare (hostSpec);

    for (auto* line : { &cleanDelay, &subEngineDelay })
    {
        line->prepare (hostSpec);
        line->setMaximumDelayInSamples (engines.bassStack.getMaximumLatencySamples());
    }

    // The modulation engines and the padding take memory for the highest
    // rate once, so that a later change of oversampling allocates nothing.
    const juce::dsp::ProcessSpec largest { sampleRate * (1 << maxOrder), (juce::uint32) (preparedBlockSize << maxOrder),
                                           (juce::uint32) numChannels };
    engines.forEachSeries ([&largest] (auto& engine) { engine.prepare (largest); });
    engines.modulationChain.prepare (largest);
    paddingDelay.prepare (largest);
    paddingDelay.setMaximumDelayInSamples (1 << maxOrder);
    gate.prepare (sampleRate, preparedBlockSize, numChannels, longestResamplingDelay);

    currentOrder = juce::jlimit (0, maxOrder, order);
    oversampler = currentOrder >= 1 ? makeOversampler (currentOrder) : nullptr;
    publishedOversampler.store (oversampler.get(), std::memory_order_release);
    publishedOrder.store (currentOrder, std::memory_order_release);
    prepareSeriesEngines (currentOrder);

    alignPaths();
    for (auto* line : { &cleanDelay, &subEngineDelay, &paddingDelay })
        line->reset();
    gate.settle (engines.modulationChain.isActive());
}

void EngineSection::release()
{
    for (auto* line : { &cleanDelay, &subEngineDelay, &paddingDelay })
        line->reset();

    engines.forEach ([] (auto& engine) { engine.reset(); });
    engines.modulationChain.reset();
}

// Linear-phase half-band stages: the oversampled section then delays every
// frequency alike, so at any dry/wet mix the dry path, delayed by the
// reported latency, lines up with it and the two sum without combing.
std::unique_ptr<HalfBandOversampler> EngineSection::makeOversampler (int order) const
{
    return std::make_unique<HalfBandOversampler> (std::max (1, preparedChannels), order,
                                                  std::max (1, preparedBlockSize));
}

// The modulation engines at the raised rate. Their memory was taken in
// `prepare`, so this may run on the audio thread.
void EngineSection::prepareSeriesEngines (int order) noexcept
{
    const int factor = 1 << order;
    const juce::dsp::ProcessSpec spec { hostSampleRate * factor, (juce::uint32) (preparedBlockSize * factor),
                                        (juce::uint32) std::max (1, preparedChannels) };
    engines.forEachSeries ([&spec] (auto& engine) { engine.prepare (spec); });
    engines.modulationChain.prepare (spec);
    engines.forEachSeries ([factor] (auto& engine) { engine.setOversamplingFactor (factor); });
}

int EngineSection::latencyFor (int bassLatency, double resamplingLatency) noexcept
{
    return bassLatency + (int) std::ceil (resamplingLatency - 1.0e-9);
}

// The host compensates whole samples. The oversampler's latency is rarely
// whole, so the oversampled section is padded at its raised rate up to the
// next whole host sample (to within half a raised-rate sample). The parallel
// paths meet at the Bass Stack's latency, which the Sub Engine may use to
// look ahead.
void EngineSection::alignPaths() noexcept
{
    const int engineLatency = engines.bassStack.getLatencySamples();
    const double resamplingLatency = oversampler != nullptr ? (double) oversampler->getLatencyInSamples() : 0.0;
    reportedLatency = latencyFor (engineLatency, resamplingLatency);
    const int factor = 1 << currentOrder;

    cleanDelay.setDelay ((float) engineLatency);
    engines.subEngine.setAvailableLookAhead (engineLatency);
    gate.setStandInDelay (reportedLatency - engineLatency);
    paddingDelay.setDelay ((float) std::lround ((reportedLatency - engineLatency - resamplingLatency) * factor));
}

void EngineSection::install (ChainConfiguration& configuration) noexcept
{
    if (configuration.changesOrder)
    {
        std::swap (oversampler, configuration.oversampler);
        currentOrder = configuration.order;
        publishedOversampler.store (oversampler.get(), std::memory_order_release);
        prepareSeriesEngines (currentOrder);
        paddingDelay.reset();
        gate.settle (engines.modulationChain.isActive());
    }

    if (configuration.shifters != nullptr)
        engines.bassStack.installShifters (configuration.shifters);

    alignPaths();

    if (configuration.changesOrder)
        publishedOrder.store (currentOrder >= 1 ? currentOrder : -1, std::memory_order_release);
}

void EngineSection::process (juce::AudioBuffer<float>& buffer, bool bassSolo, bool subSolo) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels == 0 || numChannels > preparedChannels || numChannels > maxChannels)
        return;

    processParallelPaths (buffer, bassSolo, subSolo);

    if (currentOrder >= 1 && oversampler != nullptr)
        processOversampled (buffer);
    else
        engines.modulationChain.process (buffer);
}

// The oversampler holds buffers for its prepared block size only; a host that
// sends a longer block is served in pieces of that size.
void EngineSection::processOversampled (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const bool engaged = engines.modulationChain.isActive();

    for (int start = 0; start < buffer.getNumSamples(); start += preparedBlockSize)
    {
        const int length = std::min (preparedBlockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);

        gate.process (
            piece, engaged, [this] { restartOversampledSection(); },
            [this] (juce::AudioBuffer<float>& block) { processOversampledPiece (block); });
    }
}

void EngineSection::restartOversampledSection() noexcept
{
    oversampler->reset();
    paddingDelay.reset();
}

void EngineSection::processOversampledPiece (juce::AudioBuffer<float>& piece) noexcept
{
    const int numChannels = piece.getNumChannels();
    juce::dsp::AudioBlock<float> block (piece);
    auto up = oversampler->processSamplesUp (block);

    std::array<float*, maxChannels> upChannels {};
    for (int ch = 0; ch < numChannels; ++ch)
        upChannels[(size_t) ch] = up.getChannelPointer ((size_t) ch);

    juce::AudioBuffer<float> working (upChannels.data(), numChannels, (int) up.getNumSamples());
    delayPass (working, paddingDelay);
    engines.modulationChain.process (working);

    oversampler->processSamplesDown (block);
}

// The clean path through its line, the Bass Stack on the undelayed block, the
// Sub Engine on the block delayed by the clean path's delay less its
// look-ahead. The Sub Engine's line runs while the engine sleeps, so that it
// wakes to what was just played.
void EngineSection::processParallelPaths (juce::AudioBuffer<float>& buffer, bool bassSolo, bool subSolo) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const bool anySolo = bassSolo || subSolo;
    auto& bassStack = engines.bassStack;
    auto& subEngine = engines.subEngine;
    const bool bassActive = bassStack.isActive();
    const bool subActive = subEngine.isActive();

    fitBuffer (subEngineBuffer, numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        subEngineBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
    subEngineDelay.setDelay (cleanDelay.getDelay() - (float) subEngine.getLookAheadSamples());
    delayPass (subEngineBuffer, subEngineDelay);

    if (! bassActive && ! subActive)
    {
        delayPass (buffer, cleanDelay);
        if (anySolo)
            buffer.clear();
        return;
    }

    if (bassActive)
    {
        fitBuffer (bassStackBuffer, numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            bassStackBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
        bassStack.process (bassStackBuffer);
    }

    delayPass (buffer, cleanDelay);

    if (subActive)
        subEngine.process (subEngineBuffer);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (anySolo)
            buffer.clear (ch, 0, numSamples);
        if (bassActive && (! anySolo || bassSolo))
            buffer.addFrom (ch, 0, bassStackBuffer, ch, 0, numSamples);
        if (subActive && (! anySolo || subSolo))
            buffer.addFrom (ch, 0, subEngineBuffer, ch, 0, numSamples);
    }
}

} // namespace grumvale
