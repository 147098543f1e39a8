// Cost of each engine's process on a 512-sample stereo block at 48 kHz.

#include "engines/RumblerEngine.h"
#include "engines/ShakerEngine.h"
#include "engines/WobblerEngine.h"

#include <benchmark/benchmark.h>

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

template <typename Engine>
void BM_ModulationEngine (benchmark::State& state)
{
    Engine engine;
    engine.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    engine.setRateHz (3.0f);
    engine.setMixPercent (state.range (0) == 1 ? 50.0f : 100.0f);
    engine.setMonoSplit (true);
    engine.setCrossoverFrequency (120.0);

    const auto source = noiseBlock();
    auto block = source;

    for (auto _ : state)
    {
        block.makeCopyOf (source, true);
        engine.process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_TEMPLATE (BM_ModulationEngine, grumvale::WobblerEngine)->Arg (0)->Arg (1)->ArgName ("halfMix");
BENCHMARK_TEMPLATE (BM_ModulationEngine, grumvale::RumblerEngine)->Arg (0)->Arg (1)->ArgName ("halfMix");
BENCHMARK_TEMPLATE (BM_ModulationEngine, grumvale::ShakerEngine)->Arg (0)->Arg (1)->ArgName ("halfMix");
