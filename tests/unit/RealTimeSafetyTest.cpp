#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <thread>

TEST (RealTimeSafety, SteadyBlocksAllocateNothingAtEveryOversamplingSetting)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "allocation counting needs the plain allocator";
    for (int order = 0; order <= 3; ++order)
    {
        for (bool enginesOn : { false, true })
        {
            ProcessorHarness harness;
            harness.setPlain ("oversample", (float) order);
            harness.setPlain ("analog", 1.0f);
            if (enginesOn)
                for (auto* id : { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" })
                    harness.setPlain (id, 100.0f);
            harness.prepare (48000.0, 512);

            auto signal = testsignals::noise (2, 512, 0.5f);
            juce::MidiBuffer midi;
            harness.processor.processBlock (signal, midi); // the first block may settle buffers

            std::size_t forbidden = 0;
            for (int i = 0; i < 50; ++i)
            {
                auto block = testsignals::noise (2, 512, 0.5f, i);
                AllocationCounter counter;
                harness.processor.processBlock (block, midi);
                forbidden += counter.total();
            }

            EXPECT_EQ (forbidden, 0u) << "order " << order << (enginesOn ? ", engines on" : ", engines off");
        }
    }
}

// A host's automation of the settings that rebuild parts of the chain arrives
// on the audio thread, at the start of a block. The parts are built on
// another thread and swapped in between blocks: the audio thread allocates
// nothing, never stops, and plays on.
TEST (RealTimeSafety, OversamplingAndQualityAutomatedFromTheAudioThreadAllocateNothingThere)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    ProcessorHarness harness;
    harness.setPlain ("bassStackMix", 100.0f);
    harness.setPlain ("subEngineMix", 50.0f);
    harness.setPlain ("shakerMix", 100.0f);
    harness.prepare (rate, blockSize);
    const int latency = harness.processor.getLatencySamples();

    struct Step
    {
        const char* id;
        float value;
        juce::RangedAudioParameter* parameter = nullptr;
    };
    Step automation[] = {
        { "oversample", 2 }, { "bassStackQuality", 1 }, { "oversample", 3 }, { "quality", 0 },
        { "oversample", 0 }, { "quality", 1 },          { "oversample", 1 }, { "bassStackQuality", 0 }
    };
    for (auto& step : automation) // looked up before, as a host's automation has them
        step.parameter = harness.processor.parameters.getParameter (step.id);

    const int numBlocks = 390; // about 4 s, one change every 0.5 s, the last 0.4 s before the end
    const auto input = testsignals::sine (2, numBlocks * blockSize, 110.0, rate, 0.4f);
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    std::size_t allocations = 0;

    std::thread audio (
        [&]
        {
        juce::AudioBuffer<float> block (2, blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, b * blockSize, blockSize);

            {
                AllocationCounter counter;
                if (b % 47 == 20)
                {
                    const auto& step = automation[(size_t) (b / 47) % std::size (automation)];
                    step.parameter->setValueNotifyingHost (step.parameter->convertTo0to1 (step.value));
                }
                harness.processBlock (block);
                allocations += counter.count();
            }

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);

            // Roughly in real time, so that the builder keeps up as it would in a host.
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }
    });
    audio.join();

    if (AllocationCounter::available())
    {
        EXPECT_EQ (allocations, 0u);
    }
    EXPECT_TRUE (testsignals::allFinite (output));
    EXPECT_FALSE (harness.processor.isSuspended());
    EXPECT_EQ (ProcessorInspector::section (harness.processor).getOversamplingOrder(), 1) << "the last change went in";
    EXPECT_EQ (harness.processor.getEngines().bassStack.getShifterQuality(), 0);

    // Every tenth of a second after the first latency still plays: the
    // swaps dip the output for 20 ms at most.
    const int window = (int) (0.1 * rate);
    for (int start = latency + blockSize; start + window <= output.getNumSamples(); start += window)
        ASSERT_GT (output.getRMSLevel (0, start, window), 0.1f) << "silent at " << start;
}

namespace
{
// A value of the parameter's range, different from block to block.
float automatedValue (int parameterIndex, int block)
{
    const auto& spec = grumvale::parameterTable[(size_t) parameterIndex];
    const float share = (float) ((block * 7 + parameterIndex * 3) % 10) / 9.0f;
    return spec.minimum + (spec.maximum - spec.minimum) * share;
}
} // namespace

// Every parameter automated from the processing thread, at block sizes from
// one sample to the prepared size: processing allocates, frees and locks
// nothing, and handing a value over costs what JUCE's own parameter plumbing
// costs for a parameter the plug-in does not listen to.
TEST (RealTimeSafety, EveryParameterAutomatedAtAnyBlockSizeAllocatesFreesAndLocksNothing)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "counting needs the plain allocator and lock";

    const auto rebuilds = [] (int index)
    {
        return index == grumvale::indexOf ("oversample") || index == grumvale::indexOf ("quality")
               || index == grumvale::indexOf ("bassStackQuality");
    };

    for (int blockSize : { 1, 7, 333, 512 })
    {
        ProcessorHarness harness;
        for (auto* id : { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" })
            harness.setPlain (id, 100.0f);
        harness.prepare (48000.0, 512);

        std::vector<juce::RangedAudioParameter*> parameters;
        for (int i = 0; i < grumvale::numParameters; ++i)
            parameters.push_back (harness.processor.parameters.getParameter (grumvale::parameterIdString (i)));

        // What JUCE's plumbing takes for a value that reaches no listener of ours.
        std::size_t plumbing = 0;
        {
            auto* mix = harness.processor.parameters.getParameter ("mix");
            AllocationCounter counter;
            mix->setValueNotifyingHost (mix->convertTo0to1 (50.0f));
            plumbing = counter.total();
        }

        juce::MidiBuffer midi;
        std::size_t inProcessing = 0, inHandOver = 0;
        const int numBlocks = std::max (40, 4800 / blockSize);
        std::thread audio (
            [&]
            {
            juce::AudioBuffer<float> block (2, blockSize);
            for (int b = 0; b < numBlocks; ++b)
            {
                for (int i = 0; i < grumvale::numParameters; ++i)
                {
                    // The rebuilds, which keep the builder thread busy, now and then only.
                    if (rebuilds (i) && b % 20 != 10)
                        continue;
                    auto* parameter = parameters[(size_t) i];
                    AllocationCounter counter;
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (automatedValue (i, b)));
                    if (counter.total() > plumbing)
                        inHandOver += counter.total() - plumbing;
                }

                auto signal = testsignals::noise (2, blockSize, 0.5f, b);
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, signal, ch, 0, blockSize);

                const juce::ScopedLock lock (harness.processor.getCallbackLock());
                AllocationCounter counter;
                harness.processor.processBlock (block, midi);
                inProcessing += counter.total();
            }
        });
        audio.join();

        EXPECT_EQ (inProcessing, 0u) << "blocks of " << blockSize;
        EXPECT_EQ (inHandOver, 0u) << "blocks of " << blockSize;
    }
}
