#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
struct ListenerCase
{
    const char* id;
    float value;  // may lie outside the range: the listener is the second guard
    std::function<float (const GrumvaleAudioProcessor&)> read;
    float expected;
};

const ListenerCase listenerCases[] = {
    { "pageNum", 9.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.currentPage.load(); }, 7 },
    { "pageNum", 3.9f, [] (const GrumvaleAudioProcessor& p) { return (float) p.currentPage.load(); }, 3 },
    { "pageNum", -2.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.currentPage.load(); }, 1 },
    { "input", 30.0f, [] (const GrumvaleAudioProcessor& p) { return p.getInputGainDb(); }, 24 },
    { "output", -30.0f, [] (const GrumvaleAudioProcessor& p) { return p.getOutputGainDb(); }, -24 },
    { "mix", 150.0f, [] (const GrumvaleAudioProcessor& p) { return p.getMixAmount(); }, 1 },
    { "mix", 40.0f, [] (const GrumvaleAudioProcessor& p) { return p.getMixAmount(); }, 0.4f },
    { "monoFreq", 250.0f, [] (const GrumvaleAudioProcessor& p) { return p.getMonoFreqHz(); }, 250 },
    { "monoFreq", 250.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.shaker.getCrossoverFrequency(); }, 250 },
    { "monoFreq", 250.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.wobbler.getCrossoverFrequency(); }, 250 },
    { "quality", 1.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.getQualityIndex(); }, 1 },
    { "phase", 1.0f, [] (const GrumvaleAudioProcessor& p) { return p.getPhaseDegrees(); }, 180 },
    { "phase", 0.4f, [] (const GrumvaleAudioProcessor& p) { return p.getPhaseDegrees(); }, 0 },
    { "analog", 1.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.isAnalogOn(); }, 1 },
    { "bypass", 0.6f, [] (const GrumvaleAudioProcessor& p) { return (float) p.isBypassOn(); }, 1 },
    { "bassStackIn", 30.0f, [] (const GrumvaleAudioProcessor& p) { return p.bassStack.getInputGainDb(); }, 24 },
    { "bassStackOut", -6.0f, [] (const GrumvaleAudioProcessor& p) { return p.bassStack.getOutputGainDb(); }, -6 },
    { "bassStackOct", 2.0f, [] (const GrumvaleAudioProcessor& p) { return p.bassStack.getOctave(); }, 2 },
    { "bassStackMix", 150.0f, [] (const GrumvaleAudioProcessor& p) { return p.bassStack.getMix(); }, 1 },
    { "bassStackQuality", 1.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.bassStack.getQuality(); }, 1 },
    { "bassStackSolo", 1.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.bassStack.solo; }, 1 },
    { "subEngineIn", -30.0f, [] (const GrumvaleAudioProcessor& p) { return p.subEngine.getInputGainDb(); }, -24 },
    { "subEngineOut", 3.0f, [] (const GrumvaleAudioProcessor& p) { return p.subEngine.getOutputGainDb(); }, 3 },
    { "subEngineSpd", 300.0f, [] (const GrumvaleAudioProcessor& p) { return p.subEngine.getGlideMs(); }, 200 },
    { "subEngineMix", 25.0f, [] (const GrumvaleAudioProcessor& p) { return p.subEngine.getMix(); }, 0.25f },
    { "subEngineQuality", 1.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.subEngine.getQuality(); }, 1 },
    { "subEngineWave", 3.7f, [] (const GrumvaleAudioProcessor& p) { return (float) p.subEngine.getWaveform(); }, 3 },
    { "subEngineSolo", 1.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.subEngine.solo; }, 1 },
    { "wobblerIn", 30.0f, [] (const GrumvaleAudioProcessor& p) { return p.wobbler.getInputGainDb(); }, 24 },
    { "wobblerOut", -12.0f, [] (const GrumvaleAudioProcessor& p) { return p.wobbler.getOutputGainDb(); }, -12 },
    { "wobblerRate", 0.001f, [] (const GrumvaleAudioProcessor& p) { return p.wobbler.getRateHz(); }, 0.02f },
    { "wobblerMix", 50.0f, [] (const GrumvaleAudioProcessor& p) { return p.wobbler.getMix(); }, 0.5f },
    { "wobblerQuality", 1.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.wobbler.getQuality(); }, 1 },
    { "wobblerMonoSplit", 0.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.wobbler.getMonoSplit(); }, 0 },
    { "wobblerDepth", 150.0f, [] (const GrumvaleAudioProcessor& p) { return p.wobbler.getDepthPercent(); }, 150 },
    { "rumblerOut", -30.0f, [] (const GrumvaleAudioProcessor& p) { return p.rumbler.getOutputGainDb(); }, -24 },
    { "rumblerRate", 7.0f, [] (const GrumvaleAudioProcessor& p) { return p.rumbler.getRateHz(); }, 7 },
    { "rumblerDepth", 20.0f, [] (const GrumvaleAudioProcessor& p) { return p.rumbler.getDepthPercent(); }, 20 },
    { "rumblerMix", 80.0f, [] (const GrumvaleAudioProcessor& p) { return p.rumbler.getMix(); }, 0.8f },
    { "shakerIn", -3.0f, [] (const GrumvaleAudioProcessor& p) { return p.shaker.getInputGainDb(); }, -3 },
    { "shakerRate", 25.0f, [] (const GrumvaleAudioProcessor& p) { return p.shaker.getRateHz(); }, 20 },
    { "shakerMonoSplit", 0.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.shaker.getMonoSplit(); }, 0 },
    { "shakerQuality", 1.0f, [] (const GrumvaleAudioProcessor& p) { return (float) p.shaker.getQuality(); }, 1 },
    { "shakerMix", 100.0f, [] (const GrumvaleAudioProcessor& p) { return p.shaker.getMix(); }, 1 },
};
} // namespace

TEST (ParameterHandling, EachParameterReachesItsDestinationWithItsConversion)
{
    for (const auto& c : listenerCases)
    {
        ProcessorHarness harness;
        harness.prepare (48000.0, 256);
        harness.processor.parameterChanged (c.id, c.value);
        EXPECT_FLOAT_EQ (c.read (harness.processor), c.expected) << c.id << " = " << c.value;
    }
}

TEST (ParameterHandling, NonFiniteOrUnknownChangesAreIgnored)
{
    ProcessorHarness harness;
    harness.processor.parameterChanged ("input", std::numeric_limits<float>::quiet_NaN());
    harness.processor.parameterChanged ("mix", std::numeric_limits<float>::infinity());
    harness.processor.parameterChanged ("noSuchParameter", 1.0f);

    EXPECT_EQ (harness.processor.getInputGainDb(), 0.0f);
    EXPECT_EQ (harness.processor.getMixAmount(), 1.0f);
}

TEST (ParameterHandling, PageChangeTouchesNothingElse)
{
    ProcessorHarness harness;
    harness.setPlain ("pageNum", 4.0f);
    EXPECT_EQ (harness.processor.currentPage.load(), 4);
    EXPECT_EQ (harness.processor.getMixAmount(), 1.0f);
    EXPECT_EQ (harness.processor.getOversampleIndex(), 0);
    EXPECT_EQ (harness.processor.shaker.getMix(), 0.0f);
}

TEST (ParameterHandling, GlobalQualityOverwritesEnginesUntilAStateRestoreOrPreparePutsTheirOwnBack)
{
    ProcessorHarness harness;
    harness.prepare (48000.0, 256);
    juce::MemoryBlock saved;
    harness.processor.getStateInformation (saved);

    const auto engineQualities = [&]
    {
        const auto& p = harness.processor;
        return std::vector<int> { p.bassStack.getQuality(), p.subEngine.getQuality(), p.wobbler.getQuality(),
                                  p.rumbler.getQuality(), p.shaker.getQuality() };
    };

    harness.setPlain ("quality", 1.0f);
    EXPECT_EQ (engineQualities(), std::vector<int> (5, 1));

    harness.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (engineQualities(), std::vector<int> (5, 0));

    harness.setPlain ("quality", 1.0f);
    harness.setPlain ("rumblerQuality", 1.0f);
    harness.prepare (48000.0, 256);
    EXPECT_EQ (engineQualities(), (std::vector<int> { 0, 0, 0, 1, 0 })) << "each engine's own parameter";
}

TEST (ParameterHandling, OversamplingChangesWhileAudioRunsRebuildTheChain)
{
    ProcessorHarness harness;
    harness.setPlain ("monoFreq", 200.0f);
    harness.setPlain ("shakerRate", 2.0f);
    harness.prepare (48000.0, 256);
    const int engineLatencyAt1x = harness.processor.getLatencySamples();

    std::atomic<bool> running { true };
    std::atomic<bool> allFinite { true };
    std::thread audio ([&]
    {
        auto block = testsignals::noise (2, 256, 0.5f);
        while (running)
        {
            auto copy = block;
            harness.processBlock (copy);
            allFinite = allFinite && testsignals::allFinite (copy);
        }
    });

    // The new order goes in between two blocks; its views are read once it has.
    const auto& p = harness.processor;
    const auto waitForOrder = [&] (int order)
    {
        for (int tries = 0; tries < 200 && p.getOversamplingOrder() != order; ++tries)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    };

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    harness.setPlain ("oversample", 2.0f);
    waitForOrder (2);

    ASSERT_NE (p.getOversampler(), nullptr);
    EXPECT_EQ (p.getOversamplingOrder(), 2);
    EXPECT_FALSE (p.isSuspended());
    expectSectionOnTheReportedLatency (p, 4);
    EXPECT_FLOAT_EQ (p.shaker.getSampleRate(), 192000.0f);
    EXPECT_DOUBLE_EQ (p.shaker.getCrossoverFrequency(), 200.0);
    EXPECT_FLOAT_EQ (p.shaker.getPhaseIncrement(), 2.0f * 6.2831855f / 192000.0f);
    EXPECT_FLOAT_EQ (p.subEngine.getSampleRate(), 48000.0f);

    harness.setPlain ("oversample", 0.0f);
    waitForOrder (-1);
    running = false;
    audio.join();

    EXPECT_EQ (p.getOversampler(), nullptr);
    EXPECT_EQ (p.getOversamplingOrder(), -1);
    EXPECT_EQ (p.getLatencySamples(), engineLatencyAt1x);
    EXPECT_FLOAT_EQ (p.shaker.getSampleRate(), 48000.0f);
    EXPECT_DOUBLE_EQ (p.rumbler.getCrossoverFrequency(), 200.0);
    EXPECT_TRUE (allFinite.load());
}

TEST (ParameterHandling, StateRestoreWithAnotherOversamplingGoesInOnceTheOutputHasFadedForIt)
{
    ProcessorHarness source;
    source.setPlain ("oversample", 3.0f);
    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    ProcessorHarness restored;
    restored.prepare (44100.0, 128);
    restored.processor.setStateInformation (state.getData(), (int) state.getSize());
    // The output fades out for the new order over 10 ms, which then goes in.
    restored.run (testsignals::sine (2, 8 * 128, 100.0, 44100.0), 128);

    EXPECT_EQ (restored.processor.getOversamplingOrder(), 3);
    EXPECT_FLOAT_EQ (restored.processor.wobbler.getSampleRate(), 44100.0f * 8.0f);

    const int latency = restored.processor.getLatencySamples();
    auto output = restored.run (testsignals::sine (2, latency + 4096, 100.0, 44100.0), 128);
    EXPECT_TRUE (testsignals::allFinite (output));
    EXPECT_GT (output.getRMSLevel (0, latency + 2048, 2048), 0.3f);
}

namespace
{
std::unique_ptr<ProcessorHarness> makeLv2Harness()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto harness = std::make_unique<ProcessorHarness>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return harness;
}

// Restores from a thread of its own, as an LV2 host does, apart from the
// message thread that would build a change at once.
void restoreFromHostThread (GrumvaleAudioProcessor& processor, const juce::MemoryBlock& state)
{
    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
}
} // namespace

// JUCE's LV2 wrapper prepares the processor when the host instantiates it and
// only then restores the host's session; what that restores must play, with
// its latency, from the first block, as it does where the host prepares after
// the restore.
TEST (ParameterHandling, AnLv2RestoreBeforeTheFirstBlockIsInForceFromTheFirstBlock)
{
    ProcessorHarness source;
    source.setPlain ("oversample", 2.0f);
    source.prepare (44100.0, 128);
    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    auto restored = makeLv2Harness();
    restored->prepare (44100.0, 128);
    restoreFromHostThread (restored->processor, state);

    EXPECT_EQ (restored->processor.getOversamplingOrder(), 2);
    EXPECT_EQ (restored->processor.getLatencySamples(), source.processor.getLatencySamples());

    const auto input = testsignals::sine (2, 4096, 100.0, 44100.0);
    const auto expected = source.run (input, 128);
    const auto output = restored->run (input, 128);
    EXPECT_EQ (testsignals::maxAbsDifference (output, expected), 0.0f);
}

// Once audio has played, a restore goes in between two blocks, faded, as any
// change of oversampling does.
TEST (ParameterHandling, AnLv2RestoreAfterAudioPlayedWaitsForTheSwap)
{
    ProcessorHarness source;
    source.setPlain ("oversample", 2.0f);
    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    auto restored = makeLv2Harness();
    restored->prepare (44100.0, 128);
    restored->run (testsignals::sine (2, 128, 100.0, 44100.0), 128);
    restoreFromHostThread (restored->processor, state);

    EXPECT_NE (restored->processor.getOversamplingOrder(), 2);
}
