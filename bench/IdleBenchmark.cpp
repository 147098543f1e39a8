// What loaded but idle instances cost: N prepared processors and no audio.
// "coreShare%" is the whole process's CPU time (every thread, the builders
// included) over wall time. The message loop can run only once per process
// and the window benchmark takes it; an idle instance posts nothing to it.

#include "core/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace
{
double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

void BM_IdlePreparedInstances (benchmark::State& state)
{
    std::vector<std::unique_ptr<grumvale::GrumvaleAudioProcessor>> instances;
    for (int i = 0; i < state.range (0); ++i)
    {
        auto& processor = *instances.emplace_back (std::make_unique<grumvale::GrumvaleAudioProcessor>());
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    constexpr double seconds = 3.0;
    double share = 0.0;
    for (auto _ : state)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (500)); // start-up work settles
        const double start = processCpuSeconds();
        std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
        share = (processCpuSeconds() - start) / seconds;
    }
    state.counters["coreShare%"] = 100.0 * share;
}
} // namespace

BENCHMARK (BM_IdlePreparedInstances)->Arg (1)->Arg (40)->Iterations (1)->Unit (benchmark::kMillisecond);
