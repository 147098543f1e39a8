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
            harness.processor.processBlock (signal, midi);  // the first block may settle buffers

            std::size_t allocations = 0;
            for (int i = 0; i < 50; ++i)
            {
                auto block = testsignals::noise (2, 512, 0.5f, i);
                AllocationCounter counter;
                harness.processor.processBlock (block, midi);
                allocations += counter.count();
            }

            EXPECT_EQ (allocations, 0u) << "order " << order << (enginesOn ? ", engines on" : ", engines off");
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
    Step automation[] = { { "oversample", 2 }, { "bassStackQuality", 1 }, { "oversample", 3 }, { "quality", 0 },
                          { "oversample", 0 }, { "quality", 1 },          { "oversample", 1 }, { "bassStackQuality", 0 } };
    for (auto& step : automation)  // looked up before, as a host's automation has them
        step.parameter = harness.processor.parameters.getParameter (step.id);

    const int numBlocks = 390;  // about 4 s, one change every 0.5 s, the last 0.4 s before the end
    const auto input = testsignals::sine (2, numBlocks * blockSize, 110.0, rate, 0.4f);
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    std::size_t allocations = 0;

    std::thread audio ([&]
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
        EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (testsignals::allFinite (output));
    EXPECT_FALSE (harness.processor.isSuspended());
    EXPECT_EQ (harness.processor.getOversamplingOrder(), 1) << "the last change went in";
    EXPECT_EQ (harness.processor.bassStack.getShifterQuality(), 0);

    // Every tenth of a second after the first latency still plays: the
    // swaps dip the output for 20 ms at most.
    const int window = (int) (0.1 * rate);
    for (int start = latency + blockSize; start + window <= output.getNumSamples(); start += window)
        ASSERT_GT (output.getRMSLevel (0, start, window), 0.1f) << "silent at " << start;
}
