// Cost of the whole processor per host block. The "realtime" counter is audio
// seconds processed per CPU second: 100 means a hundredth of a core.

#include "core/PluginProcessor.h"
#include "display/WindowManagerAtoms.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void setPlain (GrumvaleAudioProcessor& processor, const char* id, float plain)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

// Feeds noise, or a sine of `toneHz` when it is above 0.
void runProcessor (benchmark::State& state, GrumvaleAudioProcessor& processor, double toneHz = 0.0)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // A second of noise, fed block by block; the copy costs far less than a block.
    constexpr int numBlocks = (int) sampleRate / blockSize;
    juce::AudioBuffer<float> noise (2, numBlocks * blockSize);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, toneHz > 0.0 ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * i / sampleRate)
                                                  : 0.5f * (random.nextFloat() - 0.5f));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int next = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, noise, ch, next * blockSize, blockSize);
        next = (next + 1) % numBlocks;

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}

// Oversampling factor 2^order with default parameters (every engine switched out).
void BM_ProcessorDefaults (benchmark::State& state)
{
    GrumvaleAudioProcessor processor;
    setPlain (processor, "oversample", (float) state.range (0));
    runProcessor (state, processor);
}
BENCHMARK (BM_ProcessorDefaults)->DenseRange (0, 3)->ArgName ("oversampleOrder");

// The Bass Stack alone at mix 100; range 1: the octave choice (0 "-1", 2 "-1 & -2").
void BM_ProcessorBassStack (benchmark::State& state)
{
    GrumvaleAudioProcessor processor;
    setPlain (processor, "oversample", (float) state.range (0));
    setPlain (processor, "bassStackMix", 100.0f);
    setPlain (processor, "bassStackOct", (float) state.range (1));
    runProcessor (state, processor);
}
BENCHMARK (BM_ProcessorBassStack)->ArgsProduct ({ { 0, 3 }, { 0, 2 } })->ArgNames ({ "oversampleOrder", "octave" });

// The Sub Engine alone at mix 100, on a steady bass note so that the tracker
// is at its busiest.
void BM_ProcessorSubEngine (benchmark::State& state)
{
    GrumvaleAudioProcessor processor;
    setPlain (processor, "subEngineMix", 100.0f);
    runProcessor (state, processor, 110.0);
}
BENCHMARK (BM_ProcessorSubEngine);

// The Wobbler, the Rumbler and the Shaker at mix 100.
void BM_ProcessorModulationEngines (benchmark::State& state)
{
    GrumvaleAudioProcessor processor;
    setPlain (processor, "oversample", (float) state.range (0));
    for (auto* id : { "wobblerMix", "rumblerMix", "shakerMix" })
        setPlain (processor, id, 100.0f);
    runProcessor (state, processor);
}
BENCHMARK (BM_ProcessorModulationEngines)->DenseRange (0, 3)->ArgName ("oversampleOrder");

// Every engine at mix 100 (the Bass Stack at its default "-1") and the analog stage on.
void BM_ProcessorAllEngines (benchmark::State& state)
{
    GrumvaleAudioProcessor processor;
    setPlain (processor, "oversample", (float) state.range (0));
    for (auto* id : { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" })
        setPlain (processor, id, 100.0f);
    setPlain (processor, "analog", 1.0f);
    runProcessor (state, processor);
}
BENCHMARK (BM_ProcessorAllEngines)->DenseRange (0, 3)->ArgName ("oversampleOrder");
} // namespace

int main (int argc, char** argv)
{
    // The window benchmarks open windows on a display that may have no window manager.
    headless::makeWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
