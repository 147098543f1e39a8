// Cost of the whole processor per host block. The "realtime" counter is audio
// seconds processed per CPU second: 100 means a hundredth of a core.
// BM_ProcessorBlockLoad times every block instead, since a host misses its
// deadline on the slowest block, not on the mean.

#include "BassLine.h"
#include "ThreadCpuTime.h"
#include "core/PluginProcessor.h"
#include "display/WindowManagerAtoms.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void setPlain (grumvale::GrumvaleAudioProcessor& processor, const char* id, float plain)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

// Feeds noise, or a sine of `toneHz` when it is above 0.
void runProcessor (benchmark::State& state, grumvale::GrumvaleAudioProcessor& processor, double toneHz = 0.0)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // A second of noise, fed block by block; the copy costs far less than a block.
    constexpr int numBlocks = (int) sampleRate / blockSize;
    juce::AudioBuffer<float> noise (2, numBlocks * blockSize);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (
                ch, i,
                toneHz > 0.0 ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * i / sampleRate)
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
    grumvale::GrumvaleAudioProcessor processor;
    setPlain (processor, "oversample", (float) state.range (0));
    runProcessor (state, processor);
}
BENCHMARK (BM_ProcessorDefaults)->DenseRange (0, 3)->ArgName ("oversampleOrder");

// The Bass Stack alone at mix 100; range 1: the octave choice (0 "-1", 2 "-1 & -2").
void BM_ProcessorBassStack (benchmark::State& state)
{
    grumvale::GrumvaleAudioProcessor processor;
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
    grumvale::GrumvaleAudioProcessor processor;
    setPlain (processor, "subEngineMix", 100.0f);
    runProcessor (state, processor, 110.0);
}
BENCHMARK (BM_ProcessorSubEngine);

// The Wobbler, the Rumbler and the Shaker at mix 100.
void BM_ProcessorModulationEngines (benchmark::State& state)
{
    grumvale::GrumvaleAudioProcessor processor;
    setPlain (processor, "oversample", (float) state.range (0));
    for (auto* id : { "wobblerMix", "rumblerMix", "shakerMix" })
        setPlain (processor, id, 100.0f);
    runProcessor (state, processor);
}
BENCHMARK (BM_ProcessorModulationEngines)->DenseRange (0, 3)->ArgName ("oversampleOrder");

// Every engine at mix 100 (the Bass Stack at its default "-1") and the analog stage on.
void BM_ProcessorAllEngines (benchmark::State& state)
{
    grumvale::GrumvaleAudioProcessor processor;
    setPlain (processor, "oversample", (float) state.range (0));
    for (auto* id : { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" })
        setPlain (processor, id, 100.0f);
    setPlain (processor, "analog", 1.0f);
    runProcessor (state, processor);
}
BENCHMARK (BM_ProcessorAllEngines)->DenseRange (0, 3)->ArgName ("oversampleOrder");

// The CPU time every block takes, in microseconds, as percentiles and as
// shares of the duration of the audio the block holds.
void reportBlockTimes (benchmark::State& state, std::vector<double> micros, double blockMicros)
{
    std::sort (micros.begin(), micros.end());
    const auto percentile = [&micros] (double p)
    { return micros[(size_t) std::max (0.0, std::ceil (p / 100.0 * (double) micros.size()) - 1.0)]; };

    double sum = 0.0;
    for (double m : micros)
        sum += m;
    const std::pair<std::string, double> figures[] = { { "p50", percentile (50.0) },
                                                       { "p99", percentile (99.0) },
                                                       { "p99.9", percentile (99.9) },
                                                       { "worst", micros.back() } };
    for (const auto& [name, value] : figures)
    {
        state.counters[name + "_us"] = value;
        state.counters[name + "_pct"] = 100.0 * value / blockMicros;
    }
    state.counters["mean_pct"] = 100.0 * sum / (double) micros.size() / blockMicros;
}

// The CPU time of each block of a run from a fresh processor set up by
// `setUp`, fed a plucked bass line block by block as a host would: after a
// second to settle, 20 000 blocks, so that the 99.9th percentile is the 20th
// slowest.
template <typename SetUp>
std::vector<double> blockTimes (SetUp&& setUp, int block, const juce::AudioBuffer<float>& line)
{
    constexpr double settleSeconds = 1.0;
    constexpr int timedBlocks = 20000;

    grumvale::GrumvaleAudioProcessor processor;
    setUp (processor);
    processor.setRateAndBufferSizeDetails (sampleRate, block);
    processor.prepareToPlay (sampleRate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int settleBlocks = (int) (settleSeconds * sampleRate) / block;
    std::vector<double> micros;
    micros.reserve ((size_t) timedBlocks);
    int position = 0;
    for (int b = 0; b < settleBlocks + timedBlocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, line, ch, position, block);
        position = (position + block) % (line.getNumSamples() - block);

        const double start = benchtiming::threadCpuMicros();
        processor.processBlock (buffer, midi);
        const double end = benchtiming::threadCpuMicros();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        if (b >= settleBlocks)
            micros.push_back (end - start);
    }
    return micros;
}

// Three runs do the same work block for block, and each block counts with
// the least time a run took for it: that leaves out the moments when the
// machine took the core away, which on a shared virtual machine come in
// bursts of tens of milliseconds (a hypervisor's theft counts as the
// thread's CPU time), while a block that is slow by itself is slow in every
// run.
template <typename SetUp>
void reportBlockLoad (benchmark::State& state, SetUp&& setUp, int block)
{
    constexpr int runs = 3;
    const auto line = benchmaterial::bassLine (sampleRate, 2);
    std::vector<double> fastest;

    for (auto _ : state)
        for (int run = 0; run < runs; ++run)
        {
            const auto micros = blockTimes (setUp, block, line);
            if (fastest.empty())
                fastest = micros;
            for (size_t b = 0; b < micros.size(); ++b)
                fastest[b] = std::min (fastest[b], micros[b]);
        }
    reportBlockTimes (state, fastest, 1.0e6 * block / sampleRate);
}

// The Bass Stack alone at mix 100. Range 0: quality; 1: the octave choice
// (0 "-1", 2 "-1 & -2"); 2: the block size.
void BM_ProcessorBlockLoad (benchmark::State& state)
{
    const auto quality = (float) state.range (0), octave = (float) state.range (1);
    reportBlockLoad (
        state,
        [quality, octave] (grumvale::GrumvaleAudioProcessor& processor)
        {
        setPlain (processor, "bassStackQuality", quality);
        setPlain (processor, "bassStackOct", octave);
        setPlain (processor, "bassStackMix", 100.0f);
        },
        (int) state.range (2));
}
BENCHMARK (BM_ProcessorBlockLoad)
    ->ArgsProduct ({ { 0, 1 }, { 0, 2 }, { 64, 256 } })
    ->ArgNames ({ "quality", "octave", "block" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);

// The Sub Engine alone at mix 100, following the line, with the look-ahead
// the Bass Stack's quality gives it (range 0). The tracker reads a note that
// follows silence up to three times a hop, so its worst block is its own.
void BM_ProcessorSubEngineBlockLoad (benchmark::State& state)
{
    const auto quality = (float) state.range (0);
    reportBlockLoad (
        state,
        [quality] (grumvale::GrumvaleAudioProcessor& processor)
        {
        setPlain (processor, "bassStackQuality", quality);
        setPlain (processor, "subEngineMix", 100.0f);
        },
        (int) state.range (1));
}
BENCHMARK (BM_ProcessorSubEngineBlockLoad)
    ->ArgsProduct ({ { 0, 1 }, { 64, 256 } })
    ->ArgNames ({ "quality", "block" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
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
