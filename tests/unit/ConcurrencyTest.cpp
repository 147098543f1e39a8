/*
 * Runs the processor on a second thread that stands in for the audio thread, while this thread
 * spends two seconds sweeping every parameter, loading factory presets and restoring a saved
 * state. The audio thread processes a 110 Hz sine block by block, counts the blocks and clears a
 * shared flag if any output sample is not finite. This thread stops the loop through an atomic
 * flag and joins the thread before checking either result.
 */
#include "state/StateBlob.h"
#include "presets/PresetManager.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Run under ThreadSanitizer by scripts/tsan.sh: whatever the message thread
// does to the parameters while audio runs, the two threads share nothing but
// atomics and the hand-over of built parts.
TEST (Concurrency, TheMessageThreadMovesEverythingWhileAllEnginesPlay)
{
    // All five engine mixes go to 100 so every engine adds to the output for the whole run.
    ProcessorHarness harness;
    for (auto* id : { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" })
        harness.setPlain (id, 100.0f);
    harness.prepare (48000.0, 256);

    // The state is taken after the mixes are set and the processor is prepared, so each restore in
    // the loop goes back to full mixes.
    juce::MemoryBlock savedState;
    harness.processor.getStateInformation (savedState);

    std::atomic<bool> running { true };
    std::atomic<bool> allFinite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
        auto input = testsignals::sine (2, 256, 110.0, 48000.0, 0.4f);
        while (running)
        {
            // The untouched input is copied for every block, so one block's output never becomes
            // the next block's input.
            auto block = input;
            harness.processBlock (block);
            if (! testsignals::allFinite (block))
                allFinite = false;
            ++blocks;
            // The short sleep leaves room for the sweep to land between blocks, as it would with a
            // real host.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    const juce::File presetFolder = juce::File::createTempFile ("grumvale-presets");
    grumvale::PresetManager presets (harness.processor.parameters, presetFolder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);

    for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round)
    {
        for (int i = 0; i < grumvale::numParameters; ++i)
        {
            const auto& spec = grumvale::parameterTable[(size_t) i];
            const std::string id (spec.id);
            // Sweeps of the split; the rebuilds now and then, as a user would.
            if ((id == "oversample" || id == "quality" || id == "bassStackQuality") && round % 8 != 0)
                continue;
            // The share steps through tenths from 0 to 1 and shifts with the round; round 1,
            // parameter 3 gives (5 + 3) % 11 = 8, so 0.8 of the range.
            const float share = (float) ((round * 5 + i) % 11) / 10.0f;
            harness.setPlain (id, spec.minimum + (spec.maximum - spec.minimum) * share);
        }

        if (round % 10 == 3)
            presets.loadFactoryPreset (round % (int) grumvale::PresetManager::factoryPresets().size());
        if (round % 10 == 7)
            harness.processor.setStateInformation (savedState.getData(), (int) savedState.getSize());

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // The flag must drop before the join, or the audio loop never ends and the join blocks
    // forever.
    running = false;
    audio.join();
    presetFolder.deleteRecursively();

    EXPECT_TRUE (allFinite.load());
    // About two seconds of blocks with 500 µs sleeps should give far more than 100, so a lower
    // count means the audio thread stalled.
    EXPECT_GT (blocks.load(), 100);
}
