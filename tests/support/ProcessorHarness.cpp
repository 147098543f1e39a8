/*
 * Drives a GrumvaleAudioProcessor directly, as a host would: the constructor sets a matching input
 * and output layout, prepare comes before any audio, and each processBlock runs under the
 * processor's callback lock with the harness's midi buffer. run cuts an input into host-sized
 * blocks and stitches the results. The latency check compares the section's delay parts with what
 * the processor reports.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

ProcessorHarness::ProcessorHarness (int numChannels)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    processor.setBusesLayout ({ { set }, { set } });
}

void ProcessorHarness::setPlain (std::string_view id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (juce::String (std::string (id)));
    // Parameters take normalised values, so the plain value is mapped through the parameter's
    // range; id must name an existing parameter.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float ProcessorHarness::plain (std::string_view id) const
{
    return processor.parameters.getRawParameterValue (juce::String (std::string (id)))->load();
}

void ProcessorHarness::prepare (double sampleRate, int blockSize)
{
    // The rate and block size are recorded before prepareToPlay, so code in prepare that asks the
    // processor for them sees the new values.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

void ProcessorHarness::processBlock (juce::AudioBuffer<float>& block)
{
    const juce::ScopedLock lock (processor.getCallbackLock());

    // A suspended processor gives silence instead of running.
    if (processor.isSuspended())
        block.clear();
    else
        processor.processBlock (block, midi);
}

void ProcessorHarness::processSilence (int numSamples)
{
    juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), numSamples);
    block.clear();
    processBlock (block);
}

juce::AudioBuffer<float> ProcessorHarness::run (const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (input.getNumChannels(), blockSize);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block may be short; for example, 1000 samples at 512 go as 512 then 488.
        const int length = std::min (blockSize, input.getNumSamples() - start);
        // avoidReallocating keeps the block's storage when it shrinks for a short last block.
        block.setSize (input.getNumChannels(), length, false, false, true);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, output, ch, start, length);

        processBlock (block);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            output.copyFrom (ch, start, block, ch, 0, length);
    }
    return output;
}

void expectSectionOnTheReportedLatency (const grumvale::GrumvaleAudioProcessor& processor, int factor)
{
    const auto& section = ProcessorInspector::section (processor);
    const auto* oversampler = section.getOversampler();
    ASSERT_NE (oversampler, nullptr);

    // Dividing the padding by factor converts it to output samples, so it is counted at the
    // oversampled rate. The tolerance of half an output sample shrinks with the factor, for
    // example to 0.125 at factor 4.
    const double sectionDelay = (double) section.getEngineDelaySamples()
                                + (double) section.getSectionPaddingSamples() / factor
                                + (double) oversampler->getLatencyInSamples();
    EXPECT_NEAR (sectionDelay, processor.getLatencySamples(), 0.5 / factor);
    EXPECT_GE (section.getEngineDelaySamples(), processor.getEngines().bassStack.getLatencySamples());
}
