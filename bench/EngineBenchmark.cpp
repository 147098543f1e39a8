// Cost of each engine's process on a 512-sample stereo block at 48 kHz, and of
// the Bass Stack against the raw stretcher at several block sizes.

#include "BassLine.h"
#include "ThreadCpuTime.h"
#include "dsp/PitchMPM.h"
#include "engines/BassStackEngine.h"
#include "engines/ModulationChain.h"
#include "engines/SubEngine.h"

#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));
    return block;
}

// One engine awake in the chain, on the high band of the mono split.
template <typename Engine>
void BM_ModulationEngine (benchmark::State& state)
{
    grumvale::WobblerEngine wobbler;
    grumvale::RumblerEngine rumbler;
    grumvale::ShakerEngine shaker;
    grumvale::ModulationChain chain { wobbler, rumbler, shaker };
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };
    chain.setSplitFrequency (120.0);
    chain.prepare (spec);

    Engine& engine = std::get<Engine&> (std::tie (wobbler, rumbler, shaker));
    engine.prepare (spec);
    engine.setRateHz (3.0f);
    engine.setMixPercent (state.range (0) == 1 ? 50.0f : 100.0f);
    engine.setMonoSplit (true);

    const auto source = noiseBlock();
    auto block = source;

    for (auto _ : state)
    {
        block.makeCopyOf (source, true);
        chain.process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_TEMPLATE (BM_ModulationEngine, grumvale::WobblerEngine)->Arg (0)->Arg (1)->ArgName ("halfMix");
BENCHMARK_TEMPLATE (BM_ModulationEngine, grumvale::RumblerEngine)->Arg (0)->Arg (1)->ArgName ("halfMix");
BENCHMARK_TEMPLATE (BM_ModulationEngine, grumvale::ShakerEngine)->Arg (0)->Arg (1)->ArgName ("halfMix");

namespace
{
void BM_PitchMPM (benchmark::State& state)
{
    grumvale::PitchMPM tracker;
    tracker.setBufferSize (1024);
    tracker.setSampleRate (12000.0f);
    std::vector<float> frame (1024);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0.5f * std::sin (6.2831853f * 110.0f * (float) i / 12000.0f);

    for (auto _ : state)
        benchmark::DoNotOptimize (tracker.getPitch (frame.data(), frame.size()));
}

// A steady bass note, so the tracker runs at its busiest (every hop).
void BM_SubEngine (benchmark::State& state)
{
    const int factor = (int) state.range (0);
    const double rate = sampleRate * factor;
    const int block = blockSize * factor;

    grumvale::SubEngine engine;
    engine.setOversamplingFactor (factor);
    engine.setMixPercent (100.0f);
    engine.prepare ({ rate, (juce::uint32) block, 2 });

    juce::AudioBuffer<float> tone (2, (int) rate);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (ch, i, 0.5f * std::sin (6.2831853f * 110.0f * (float) i / (float) rate));

    juce::AudioBuffer<float> buffer (2, block);
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, tone, ch, position, block);
        position = (position + block) % (tone.getNumSamples() - block);
        engine.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_PitchMPM);
BENCHMARK (BM_SubEngine)->Arg (1)->Arg (8)->ArgName ("oversamplingFactor");

namespace
{
// The baseline: Rubber Band's own real-time stretcher with its faster engine
// and short window, stereo, fed whole blocks and drained of all it gives. It
// stays put whatever the Bass Stack becomes, so that the Bass Stack's cost can
// be compared across changes.
class RawStretcher
{
public:
    RawStretcher (double ratio, int maximumBlock)
        : stretcher ((size_t) sampleRate, 2,
                     RubberBand::RubberBandStretcher::OptionProcessRealTime
                         | RubberBand::RubberBandStretcher::OptionTransientsSmooth
                         | RubberBand::RubberBandStretcher::OptionThreadingNever
                         | RubberBand::RubberBandStretcher::OptionWindowShort,
                     1.0, ratio)
    {
        stretcher.setMaxProcessSize ((size_t) maximumBlock);
    }

    void process (juce::AudioBuffer<float>& block)
    {
        stretcher.process (block.getArrayOfReadPointers(), (size_t) block.getNumSamples(), false);
        for (int available = stretcher.available(); available > 0; available = stretcher.available())
            stretcher.retrieve (output.getArrayOfWritePointers(),
                                (size_t) std::min (available, output.getNumSamples()));
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }

private:
    RubberBand::RubberBandStretcher stretcher;
    juce::AudioBuffer<float> output { 2, 8192 };
};

// Range 0: how many (1: ratio 0.5; 2: ratios 0.5 and 0.25).
void BM_RawStretchers (benchmark::State& state)
{
    std::vector<std::unique_ptr<RawStretcher>> stretchers;
    for (int i = 0; i < (int) state.range (0); ++i)
        stretchers.push_back (std::make_unique<RawStretcher> (i == 0 ? 0.5 : 0.25, blockSize));

    auto source = noiseBlock();
    for (auto _ : state)
        for (auto& stretcher : stretchers)
            stretcher->process (source);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}

// Range 0: quality, range 1: the octave choice (0 "-1", 1 "-2", 2 "-1 & -2").
void BM_BassStack (benchmark::State& state)
{
    grumvale::BassStackEngine engine;
    engine.requestQuality ((int) state.range (0));
    engine.setMixPercent (100.0f);
    engine.setOctave ((float) state.range (1));
    engine.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    const auto source = noiseBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        engine.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_RawStretchers)->Arg (1)->Arg (2)->ArgName ("stretchers");
BENCHMARK (BM_BassStack)->ArgsProduct ({ { 0, 1 }, { 0, 1, 2 } })->ArgNames ({ "quality", "octave" });

namespace
{
// The Bass Stack at "-1" in "Fast" against the raw stretcher it must beat,
// one octave down in quality 0, stereo, fed the same plucked bass line in
// the same blocks, block for block in turn, so that both see the same
// machine. The counters are CPU time per block; "ratio" is the Bass Stack's
// over the stretcher's. Range 0: the block size.
void BM_BassStackAgainstStretcher (benchmark::State& state)
{
    const int block = (int) state.range (0);
    grumvale::BassStackEngine engine;
    engine.requestQuality (0);
    engine.setOctave (0.0f);
    engine.setMixPercent (100.0f);
    engine.prepare ({ sampleRate, (juce::uint32) block, 2 });
    RawStretcher stretcher (0.5, block);

    const auto line = benchmaterial::bassLine (sampleRate, 2);
    juce::AudioBuffer<float> buffer (2, block);
    double engineMicros = 0.0, stretcherMicros = 0.0;
    int position = 0;

    const auto timed = [&] (auto&& process)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, line, ch, position, block);
        const double start = benchtiming::threadCpuMicros();
        process();
        const double elapsed = benchtiming::threadCpuMicros() - start;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        return elapsed;
    };

    for (auto _ : state)
    {
        engineMicros += timed ([&] { engine.process (buffer); });
        stretcherMicros += timed ([&] { stretcher.process (buffer); });
        position = (position + block) % (line.getNumSamples() - block);
    }

    state.counters["bassStack_us"] = engineMicros / (double) state.iterations();
    state.counters["stretcher_us"] = stretcherMicros / (double) state.iterations();
    state.counters["ratio"] = engineMicros / stretcherMicros;
}
} // namespace

BENCHMARK (BM_BassStackAgainstStretcher)->Arg (64)->Arg (256)->Arg (512)->ArgName ("block");
