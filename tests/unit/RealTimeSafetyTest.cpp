#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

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
