/*
 * Checks how parameter values reach the processor: engine settings apply on the next processed
 * block, global settings are converted on the way into the block settings, non-finite raw values
 * fall back to defaults, and the global quality interacts with state restores and prepare. The
 * later tests change oversampling while audio runs, through a state restore, and through an
 * LV2-style restore from another thread. ProcessorHarness sets plain parameter values, prepares
 * the processor and feeds it blocks. ProcessorInspector reads the block settings and the
 * oversampled section, which are otherwise private. The two case tables drive the first two tests.
 */
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using Engines = grumvale::EngineSet;
using Settings = grumvale::BlockSettings;

// One engine parameter: its id, the plain value to set, how to read it back from the engines, and
// what that reading must be. Percent parameters read back as fractions, so 40 becomes 0.4.
struct EngineCase
{
    const char* id;
    float value;
    std::function<float (const Engines&)> read;
    float expected;
};

// Rows whose expected value differs from the plain value show a conversion on the way in, such as
// bassStackMix 40 becoming 0.4. Every other row expects the value unchanged.
const EngineCase engineCases[] = {
    { "monoFreq", 250.0f, [] (const Engines& e) { return (float) e.modulationChain.getSplitFrequency(); }, 250 },
    { "quality", 1.0f, [] (const Engines& e) { return (float) e.rumbler.getQuality(); }, 1 },
    { "bassStackIn", 24.0f, [] (const Engines& e) { return e.bassStack.getInputGainDb(); }, 24 },
    { "bassStackOut", -6.0f, [] (const Engines& e) { return e.bassStack.getOutputGainDb(); }, -6 },
    { "bassStackOct", 2.0f, [] (const Engines& e) { return e.bassStack.getOctave(); }, 2 },
    { "bassStackMix", 40.0f, [] (const Engines& e) { return e.bassStack.getMix(); }, 0.4f },
    { "bassStackQuality", 1.0f, [] (const Engines& e) { return (float) e.bassStack.getQuality(); }, 1 },
    { "subEngineIn", -24.0f, [] (const Engines& e) { return e.subEngine.getInputGainDb(); }, -24 },
    { "subEngineOut", 3.0f, [] (const Engines& e) { return e.subEngine.getOutputGainDb(); }, 3 },
    { "subEngineSpd", 150.0f, [] (const Engines& e) { return e.subEngine.getGlideMs(); }, 150 },
    { "subEngineMix", 25.0f, [] (const Engines& e) { return e.subEngine.getMix(); }, 0.25f },
    { "subEngineQuality", 1.0f, [] (const Engines& e) { return (float) e.subEngine.getQuality(); }, 1 },
    { "subEngineWave", 3.0f, [] (const Engines& e) { return (float) e.subEngine.getWaveform(); }, 3 },
    { "subEngineFollow", 40.0f, [] (const Engines& e) { return e.subEngine.getFollow(); }, 0.4f },
    { "wobblerIn", 12.0f, [] (const Engines& e) { return e.wobbler.getInputGainDb(); }, 12 },
    { "wobblerOut", -12.0f, [] (const Engines& e) { return e.wobbler.getOutputGainDb(); }, -12 },
    { "wobblerRate", 0.5f, [] (const Engines& e) { return e.wobbler.getRateHz(); }, 0.5f },
    { "wobblerMix", 50.0f, [] (const Engines& e) { return e.wobbler.getMix(); }, 0.5f },
    { "wobblerQuality", 1.0f, [] (const Engines& e) { return (float) e.wobbler.getQuality(); }, 1 },
    { "wobblerMonoSplit", 0.0f, [] (const Engines& e) { return (float) e.wobbler.getMonoSplit(); }, 0 },
    { "wobblerDepth", 30.0f, [] (const Engines& e) { return e.wobbler.getDepthPercent(); }, 30 },
    { "rumblerOut", -24.0f, [] (const Engines& e) { return e.rumbler.getOutputGainDb(); }, -24 },
    { "rumblerRate", 7.0f, [] (const Engines& e) { return e.rumbler.getRateHz(); }, 7 },
    { "rumblerDepth", 20.0f, [] (const Engines& e) { return e.rumbler.getDepthPercent(); }, 20 },
    { "rumblerMix", 80.0f, [] (const Engines& e) { return e.rumbler.getMix(); }, 0.8f },
    { "shakerIn", -3.0f, [] (const Engines& e) { return e.shaker.getInputGainDb(); }, -3 },
    { "shakerRate", 20.0f, [] (const Engines& e) { return e.shaker.getRateHz(); }, 20 },
    { "shakerMonoSplit", 0.0f, [] (const Engines& e) { return (float) e.shaker.getMonoSplit(); }, 0 },
    { "shakerQuality", 1.0f, [] (const Engines& e) { return (float) e.shaker.getQuality(); }, 1 },
    { "shakerMix", 100.0f, [] (const Engines& e) { return e.shaker.getMix(); }, 1 },
};

// One global parameter, read back from the BlockSettings that a block would use rather than from
// an engine.
struct GlobalCase
{
    const char* id;
    float value;
    std::function<float (const Settings&)> read;
    float expected;
};

// Percent values become fractions here too (mix 40 becomes 0.4). Switches read back as 1 when set.
const GlobalCase globalCases[] = {
    { "input", 24.0f, [] (const Settings& s) { return s.inputGainDb; }, 24 },
    { "output", -24.0f, [] (const Settings& s) { return s.outputGainDb; }, -24 },
    { "mix", 40.0f, [] (const Settings& s) { return s.mix; }, 0.4f },
    { "phase", 1.0f, [] (const Settings& s) { return (float) s.phaseInverted; }, 1 },
    { "analog", 1.0f, [] (const Settings& s) { return (float) s.analog; }, 1 },
    { "bypass", 1.0f, [] (const Settings& s) { return (float) s.bypass; }, 1 },
    { "bassStackSolo", 1.0f, [] (const Settings& s) { return (float) s.bassStackSolo; }, 1 },
    { "subEngineSolo", 1.0f, [] (const Settings& s) { return (float) s.subEngineSolo; }, 1 },
};
} // namespace

// Engine settings change on the thread that processes, at the next block,
// whoever moved the parameter.
TEST (ParameterHandling, EachEngineValueReachesItsEngineAtTheNextBlock)
{
    // A fresh harness for each case keeps an earlier case's value out of this case's reading
    // before the change.
    for (const auto& c : engineCases)
    {
        ProcessorHarness harness;
        harness.prepare (48000.0, 256);
        // One block first, so that `before` is what the engines hold once defaults have been
        // applied by a block.
        harness.processSilence();
        const float before = c.read (harness.processor.getEngines());

        harness.setPlain (c.id, c.value);
        if (std::string_view (c.id) != "bassStackQuality") // a request the rebuilder reads at once
        {
            // Setting the parameter alone must not reach the engine; only processing does that.
            EXPECT_EQ (c.read (harness.processor.getEngines()), before) << c.id << " before the block";
        }

        // This is the next block, the point where the value must have arrived with its conversion.
        harness.processSilence();
        EXPECT_FLOAT_EQ (c.read (harness.processor.getEngines()), c.expected) << c.id << " = " << c.value;
    }
}

TEST (ParameterHandling, EachGlobalValueReachesTheBlockWithItsConversion)
{
    for (const auto& c : globalCases)
    {
        ProcessorHarness harness;
        harness.setPlain (c.id, c.value);
        // The settings are pulled straight after setPlain, with no prepare and no block, so this
        // tests only the conversion.
        EXPECT_FLOAT_EQ (c.read (ProcessorInspector::pullSettings (harness.processor)), c.expected) << c.id;
    }
}

// A value that is not finite never comes from the tree, but nothing relies on that.
TEST (ParameterHandling, ANonFiniteValueReadsAsTheDefault)
{
    // No prepare is needed; the raw atomic values are overwritten directly, bypassing the
    // parameter's own range handling.
    ProcessorHarness harness;
    *harness.processor.parameters.getRawParameterValue ("input") = std::numeric_limits<float>::quiet_NaN();
    *harness.processor.parameters.getRawParameterValue ("mix") = std::numeric_limits<float>::infinity();
    *harness.processor.parameters.getRawParameterValue ("shakerRate") = std::numeric_limits<float>::quiet_NaN();

    const auto settings = ProcessorInspector::pullSettings (harness.processor);
    // Each of the three must read as its default: 0 dB input gain, full mix (1.0), and a 3 Hz
    // shaker rate.
    EXPECT_EQ (settings.inputGainDb, 0.0f);
    EXPECT_EQ (settings.mix, 1.0f);
    EXPECT_EQ (harness.processor.getEngines().shaker.getRateHz(), 3.0f);
}

// Shows that the global quality wins over each engine's own quality until either a restore or a
// prepare applies the per-engine values again.
TEST (ParameterHandling, GlobalQualityOverwritesEnginesUntilAStateRestoreOrPreparePutsTheirOwnBack)
{
    ProcessorHarness harness;
    harness.prepare (48000.0, 256);
    juce::MemoryBlock saved;
    // The state is saved while every quality is still at its default, which the check after the
    // restore reads as 0.
    harness.processor.getStateInformation (saved);

    const auto engineQualities = [&]
    {
        const auto& p = harness.processor;
        return std::vector<int> { p.getEngines().bassStack.getQuality(), p.getEngines().subEngine.getQuality(),
                                  p.getEngines().wobbler.getQuality(), p.getEngines().rumbler.getQuality(),
                                  p.getEngines().shaker.getQuality() };
    };

    harness.setPlain ("quality", 1.0f);
    harness.processSilence();
    // The global switch sets all five engines to quality 1 after one block.
    EXPECT_EQ (engineQualities(), std::vector<int> (5, 1));

    harness.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    harness.processSilence();
    // After restoring the saved state and processing a block, each engine is back at 0.
    EXPECT_EQ (engineQualities(), std::vector<int> (5, 0));

    harness.setPlain ("quality", 1.0f);
    harness.setPlain ("rumblerQuality", 1.0f);
    harness.prepare (48000.0, 256);
    // Prepare applies each engine's own parameter even though the global quality is still 1, so
    // only the rumbler is at 1.
    EXPECT_EQ (engineQualities(), (std::vector<int> { 0, 0, 0, 1, 0 })) << "each engine's own parameter";
}

TEST (ParameterHandling, OversamplingChangesWhileAudioRunsRebuildTheChain)
{
    ProcessorHarness harness;
    // These two values are set before preparing so the test can check that they survive the
    // rebuild at a new rate.
    harness.setPlain ("monoFreq", 200.0f);
    harness.setPlain ("shakerRate", 2.0f);
    harness.prepare (48000.0, 256);
    const int engineLatencyAt1x = harness.processor.getLatencySamples();
    const auto& p = harness.processor;
    bool allFinite = true;

    // Audio runs on a thread of its own until the new order is in; the
    // engines are looked at once it has stopped.
    const auto playUntilOrder = [&] (int order)
    {
        // Only the audio thread writes `done`, but the loop reads it, so it is atomic.
        std::atomic<bool> done { false };
        std::thread audio (
            [&]
            {
            auto block = testsignals::noise (2, 256, 0.5f);
            // At most 2000 blocks, each followed by a 1 ms sleep, so a switch that never happens
            // ends the wait instead of hanging the test.
            for (int blocks = 0; blocks < 2000 && ! done; ++blocks)
            {
                auto copy = block;
                harness.processBlock (copy);
                // This flag accumulates across both switches and is only checked at the end.
                allFinite = allFinite && testsignals::allFinite (copy);
                // The section's order is polled after each block. The second wait asks for -1, the
                // reading once oversampling is off, with no oversampler present.
                done = ProcessorInspector::section (p).getOversamplingOrder() == order;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
        audio.join();
    };

    harness.setPlain ("oversample", 2.0f);
    playUntilOrder (2);

    ASSERT_NE (ProcessorInspector::section (p).getOversampler(), nullptr);
    EXPECT_EQ (ProcessorInspector::section (p).getOversamplingOrder(), 2);
    EXPECT_FALSE (p.isSuspended());
    expectSectionOnTheReportedLatency (p, 4);
    // Order 2 means 48000 × 4 = 192000 Hz for the shaker. Its phase increment, 2 Hz × 2π / 192000,
    // shows that the rate parameter was re-applied at the new rate.
    EXPECT_FLOAT_EQ (p.getEngines().shaker.getSampleRate(), 192000.0f);
    EXPECT_DOUBLE_EQ (p.getEngines().modulationChain.getSplitFrequency(), 200.0);
    EXPECT_FLOAT_EQ (p.getEngines().shaker.getPhaseIncrement(), 2.0f * 6.2831855f / 192000.0f);
    // The sub engine stays at the host rate; it is outside the oversampled section.
    EXPECT_FLOAT_EQ (p.getEngines().subEngine.getSampleRate(), 48000.0f);

    harness.setPlain ("oversample", 0.0f);
    playUntilOrder (-1);

    EXPECT_EQ (ProcessorInspector::section (p).getOversampler(), nullptr);
    EXPECT_EQ (p.getLatencySamples(), engineLatencyAt1x);
    EXPECT_FLOAT_EQ (p.getEngines().shaker.getSampleRate(), 48000.0f);
    EXPECT_DOUBLE_EQ (p.getEngines().modulationChain.getSplitFrequency(), 200.0);
    EXPECT_TRUE (allFinite);
}

// Preparing with a setting and switching to it while playing build the same
// chain: once the switch has faded in and the filters hold only new input,
// the two play the same samples, with the same latency.
TEST (ParameterHandling, ASettingReachedLiveSoundsAsOnePreparedWithIt)
{
    constexpr int blockSize = 256;
    for (int order : { 1, 3 })
    {
        ProcessorHarness prepared, switched;
        prepared.setPlain ("oversample", (float) order);
        prepared.prepare (48000.0, blockSize);
        switched.prepare (48000.0, blockSize);

        switched.setPlain ("oversample", (float) order);
        // Sixteen blocks of noise give the live switch time to build the chain and fade it in. The
        // order is asserted before the chains are compared.
        switched.run (testsignals::noise (2, 16 * blockSize, 0.3f, 7), blockSize);
        ASSERT_EQ (ProcessorInspector::section (switched.processor).getOversamplingOrder(), order);
        EXPECT_EQ (switched.processor.getLatencySamples(), prepared.processor.getLatencySamples()) << order;

        // Long enough for both chains' delay lines to hold only the signal below.
        const int latency = prepared.processor.getLatencySamples();
        // A different noise seed from the warm-up, and enough samples to cover the latency plus
        // eight blocks.
        const auto input = testsignals::noise (2, latency + 8 * blockSize, 0.3f, 11);
        const auto fromPreparation = prepared.run (input, blockSize);
        const auto fromSwitch = switched.run (input, blockSize);

        // Comparison starts after the latency plus two blocks, once both chains' delay lines hold
        // only this input.
        const int settled = latency + 2 * blockSize;
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = settled; i < input.getNumSamples(); ++i)
                largest = std::max (largest,
                                    std::abs (fromPreparation.getSample (ch, i) - fromSwitch.getSample (ch, i)));
        // The two chains must agree to within 1e-6 on every sample after that point.
        EXPECT_LT (largest, 1.0e-6f) << "order " << order;
    }
}

TEST (ParameterHandling, StateRestoreWithAnotherOversamplingGoesInOnceTheOutputHasFadedForIt)
{
    ProcessorHarness source;
    source.setPlain ("oversample", 3.0f);
    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    ProcessorHarness restored;
    restored.prepare (44100.0, 128);
    // The source was never prepared; its state carries only the parameter values, with oversample
    // set to 3.
    restored.processor.setStateInformation (state.getData(), (int) state.getSize());
    // The output fades out for the new order over 10 ms, which then goes in.
    restored.run (testsignals::sine (2, 8 * 128, 100.0, 44100.0), 128);

    // Eight blocks of 128 samples is about 23 ms at 44.1 kHz, longer than the fade, so the new
    // order is in by now.
    EXPECT_EQ (ProcessorInspector::section (restored.processor).getOversamplingOrder(), 3);
    // Order 3 oversamples by 2^3 = 8.
    EXPECT_FLOAT_EQ (restored.processor.getEngines().wobbler.getSampleRate(), 44100.0f * 8.0f);

    const int latency = restored.processor.getLatencySamples();
    auto output = restored.run (testsignals::sine (2, latency + 4096, 100.0, 44100.0), 128);
    EXPECT_TRUE (testsignals::allFinite (output));
    // Well after the latency, the left channel's RMS must be above 0.3, showing the output is
    // playing and not left faded out.
    EXPECT_GT (output.getRMSLevel (0, latency + 2048, 2048), 0.3f);
}

namespace
{
// setTypeOfNextNewPlugin affects only the next processor constructed. Resetting it to Undefined
// straight after keeps later harnesses from being built as LV2.
std::unique_ptr<ProcessorHarness> makeLv2Harness()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto harness = std::make_unique<ProcessorHarness>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return harness;
}

// Restores from a thread of its own, as an LV2 host does, apart from the
// message thread that would build a change at once.
void restoreFromHostThread (grumvale::GrumvaleAudioProcessor& processor, const juce::MemoryBlock& state)
{
    // The thread is joined at once, so the restore is finished when this returns, having run off
    // the calling thread.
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
    // The source is prepared too, so its latency and output come from a chain built for the same
    // rate and block size.
    source.prepare (44100.0, 128);
    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    auto restored = makeLv2Harness();
    restored->prepare (44100.0, 128);
    restoreFromHostThread (restored->processor, state);

    EXPECT_EQ (ProcessorInspector::section (restored->processor).getOversamplingOrder(), 2);
    EXPECT_EQ (restored->processor.getLatencySamples(), source.processor.getLatencySamples());

    const auto input = testsignals::sine (2, 4096, 100.0, 44100.0);
    const auto expected = source.run (input, 128);
    const auto output = restored->run (input, 128);
    // The output must be identical to the source's, sample for sample, with no tolerance.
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
    // One block has played before the restore, so the change has to wait for the swap between
    // blocks.
    restored->run (testsignals::sine (2, 128, 100.0, 44100.0), 128);
    restoreFromHostThread (restored->processor, state);

    // No block has run since the restore, so the new order must not be in yet.
    EXPECT_NE (ProcessorInspector::section (restored->processor).getOversamplingOrder(), 2);
}
