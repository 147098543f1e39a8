/*
 * Runs a processor on its own audio thread, feeding it a looping sine, while this thread steps and
 * renders the main display and five engine visualizers that read that processor's metering and
 * engines. Counts of ticks that returned true show the readers saw changing data. A last render
 * compared with a display that has no metering shows that curves were drawn.
 */
#include "gui/BassStackVisualizer.h"
#include "gui/MainVisualizer.h"
#include "gui/RumblerVisualizer.h"
#include "gui/ShakerVisualizer.h"
#include "gui/SubEngineVisualizer.h"
#include "gui/WobblerVisualizer.h"
#include "support/ProcessorHarness.h"
#include "support/Rendering.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Run under ThreadSanitizer by scripts/tsan.sh: the window's reads of the
// spectra, the LFO phases and the scope rings against a running audio thread.
TEST (VisualizersWithAudio, ReadSpectraPhasesAndScopesWhileAnotherThreadProcesses)
{
    ProcessorHarness harness;
    // All five engine mixes are set to 100 so that each engine produces output for its visualizer
    // to show.
    for (const auto* mix : { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" })
        harness.setPlain (mix, 100.0f);
    harness.setPlain ("bassStackOct", 2.0f);
    harness.setPlain ("oversample", 1.0f);
    harness.prepare (48000.0, 256);
    auto& processor = harness.processor;

    // bare gets no metering and serves as the reference for what an empty display draws.
    grumvale::MainVisualizer display, bare;
    display.setMetering (&processor.getMetering());
    display.setSize (311, 103);
    bare.setSize (311, 103);

    grumvale::BassStackVisualizer bassStack;
    bassStack.setEngine (&processor.getEngines().bassStack);
    bassStack.setOctaveMode (2);
    grumvale::SubEngineVisualizer sub;
    sub.setEngine (&processor.getEngines().subEngine);
    grumvale::WobblerVisualizer wobbler;
    wobbler.setEngine (&processor.getEngines().wobbler);
    grumvale::RumblerVisualizer rumbler;
    rumbler.setEngine (&processor.getEngines().rumbler);
    grumvale::ShakerVisualizer shaker;
    shaker.setEngine (&processor.getEngines().shaker);

    // Scope and LFO visualizers are kept apart so their tick results add to separate counters.
    grumvale::ScopeVisualizer* const scopes[] = { &bassStack, &sub };
    grumvale::LfoVisualizer* const lfos[] = { &wobbler, &rumbler, &shaker };
    for (auto* visualizer :
         std::initializer_list<grumvale::EngineVisualizer*> { &bassStack, &sub, &wobbler, &rumbler, &shaker })
    {
        visualizer->setMix (100.0f);
        visualizer->setSize (54, 54);
    }

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
        // Two channels of 32 × 256 samples at amplitude 0.4; slicing block n % 32 loops this
        // buffer, so the input repeats every 32 blocks.
        const auto bass = testsignals::sine (2, 256 * 32, 110.0, 48000.0, 0.4f);
        // running is read before each block, so the loop ends within one block after the main
        // thread clears it.
        for (int n = 0; running; ++n, ++blocks)
        {
            auto block = testsignals::slice (bass, (n % 32) * 256, 256);
            harness.processBlock (block);
        }
    });

    int displayRepaints = 0, lfoRepaints = 0, scopeRebuilds = 0;
    const auto readUntil = [&] (int untilBlocks, bool withDisplay)
    {
        // Each pass runs at least 20 frames and keeps going until the audio thread's total block
        // count reaches untilBlocks, sleeping 2 ms per frame.
        for (int frame = 0; frame < 20 || blocks < untilBlocks; ++frame)
        {
            if (withDisplay)
            {
                displayRepaints += display.tick() ? 1 : 0;
                rendering::render (display);
            }
            for (auto* lfo : lfos)
            {
                lfoRepaints += lfo->tick() ? 1 : 0;
                rendering::render (*lfo);
            }
            for (auto* scope : scopes)
            {
                scopeRebuilds += scope->tick() ? 1 : 0;
                rendering::render (*scope);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    };

    // The display's spectrum lock orders the audio thread after each of its
    // readers; the visualizers read on their own first, where nothing but their
    // own data can order them.
    readUntil (200, false);
    // The second pass runs until 400 blocks in total and adds the display's reads to the
    // visualizers'.
    readUntil (400, true);

    running = false;
    // The audio thread is joined before the checks, so no processing overlaps the final renders.
    audio.join();

    EXPECT_GT (displayRepaints, 1);
    EXPECT_GT (lfoRepaints, 3);
    EXPECT_GT (scopeRebuilds, 2);
    EXPECT_FALSE (rendering::differingPixels (rendering::render (display), rendering::render (bare)).empty())
        << "curves drawn";
}
