// The window's costs: the memory opening it takes, one full paint with JUCE's
// software renderer, and the message thread's share of a core while the
// window sits open over silent input (its timers run for real under a display).

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <fstream>

namespace
{
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// CPU time of the calling thread: called on the message thread, it leaves out
// the processor's own background work.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
}

void prepareSilent (grumvale::GrumvaleAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    for (int block = 0; block < 100; ++block)
        processor.processBlock (silence, midi);
}

void BM_EditorOpenMemory (benchmark::State& state)
{
    grumvale::GrumvaleAudioProcessor processor;
    prepareSilent (processor);
    double growth = 0.0;

    for (auto _ : state)
    {
        const double before = residentMegabytes();
        grumvale::GrumvaleAudioProcessorEditor editor (processor);
        benchmark::DoNotOptimize (editor.createComponentSnapshot (editor.getLocalBounds()));
        growth = residentMegabytes() - before;
    }
    state.counters["rssGrowthMB"] = growth;
}

void BM_EditorFullPaint (benchmark::State& state)
{
    grumvale::GrumvaleAudioProcessor processor;
    prepareSilent (processor);
    grumvale::GrumvaleAudioProcessorEditor editor (processor);
    juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        editor.paintEntireComponent (g, true);
    }
}

// Runs the real message loop with the window on screen for a few seconds.
// The loop can run only once per process, so this case runs once.
void BM_EditorIdleMessageThread (benchmark::State& state)
{
    grumvale::GrumvaleAudioProcessor processor;
    prepareSilent (processor);
    grumvale::GrumvaleAudioProcessorEditor editor (processor);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);

    constexpr int seconds = 4;
    double share = 0.0;
    for (auto _ : state)
    {
        // Let the first paints and the settling of every display pass before measuring.
        juce::Timer::callAfterDelay (1000,
                                     [&]
                                     {
            const double start = threadCpuSeconds();
            juce::Timer::callAfterDelay (seconds * 1000,
                                         [&, start]
                                         {
                share = (threadCpuSeconds() - start) / seconds;
                juce::MessageManager::getInstance()->stopDispatchLoop();
            });
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    state.counters["coreShare%"] = 100.0 * share;
}
} // namespace

BENCHMARK (BM_EditorOpenMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFullPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorIdleMessageThread)->Iterations (1)->Unit (benchmark::kMillisecond);
