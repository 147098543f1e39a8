/*
 * Tests the whole GrumvaleAudioProcessor through ProcessorHarness. Parameters are set with
 * setPlain before prepare, audio is run in host-sized blocks, and the output is usually compared
 * with testsignals::delayed (input, getLatencySamples()). Each such comparison therefore also
 * checks that the reported latency matches the real delay. The cases cover the defaults, bypass
 * with its fade and frozen meters, gain, mix and polarity, solos, the hard clip, the oversampling
 * orders, host blocks larger than prepared, one-channel and changing layouts, and non-finite
 * input.
 */
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using testsignals::delayed;
using testsignals::maxAbsDifference;

constexpr double rate = 48000.0;
constexpr int block = 256;

// Reads the processor's 512 input-spectrum slots into an array, so snapshots can be compared with
// ==.
std::array<float, 512> inputSpectrum (const grumvale::GrumvaleAudioProcessor& processor)
{
    std::array<float, 512> slots {};
    processor.getMetering().readInputSpectrum (slots.data());
    return slots;
}
} // namespace

TEST (MasterChain, DefaultsGiveTheInputDelayedByTheReportedLatency)
{
    ProcessorHarness harness;
    harness.prepare (rate, block);
    const auto input = testsignals::noise (2, 8192, 0.5f);

    const auto output = harness.run (input, block);

    // At default settings the chain should be a pure delay, to within float rounding.
    EXPECT_LE (maxAbsDifference (output, delayed (input, harness.processor.getLatencySamples())), 1e-6f);
}

TEST (MasterChain, BypassPlaysTheInputDelayedByTheLatencyAndRestsMetersAndSpectra)
{
    ProcessorHarness harness;
    harness.setPlain ("analog", 1.0f);
    harness.setPlain ("bassStackMix", 100.0f);
    harness.prepare (rate, block);
    const int latency = harness.processor.getLatencySamples();

    // Louder than the clip, with a NaN that a bypass must not pass on.
    auto input = testsignals::noise (2, latency + 8192, 3.0f, 9);
    // Bypass is switched on after eight blocks, at sample 2048.
    const int switchAt = 8 * block;
    // The NaN sits at sample 6048, well after the two-block fade, so it meets the settled bypass.
    input.setSample (0, switchAt + 4000, std::numeric_limits<float>::quiet_NaN());
    auto expected = input;
    // The bypass is expected to output silence where the input holds the NaN.
    expected.setSample (0, switchAt + 4000, 0.0f);
    expected = delayed (expected, latency);

    harness.run (testsignals::slice (input, 0, switchAt), block);
    harness.setPlain ("bypass", 1.0f);
    // The first two blocks after the switch are kept apart as the fade, and later checked against
    // the plain delayed input.
    const auto fade = harness.run (testsignals::slice (input, switchAt, 2 * block), block);

    // These meter and spectrum snapshots are taken once the fade is over; the checks below require
    // them to stay the same while bypassed.
    const float inLevel = harness.processor.getMetering().getInputLevel (0);
    const float outLevel = harness.processor.getMetering().getOutputLevel (1);
    const auto spectrum = inputSpectrum (harness.processor);

    const int restStart = switchAt + 2 * block;
    const auto rest = harness.run (testsignals::slice (input, restStart, input.getNumSamples() - restStart), block);

    // Exact equality: once the fade is over, the bypass output is the delayed input bit for bit,
    // with the NaN turned into 0.
    EXPECT_EQ (maxAbsDifference (rest, testsignals::slice (expected, restStart, rest.getNumSamples())), 0.0f);
    EXPECT_GT (maxAbsDifference (testsignals::slice (fade, 0, 16), testsignals::slice (expected, switchAt, 16)), 0.0f)
        << "the bypass fades in rather than switching at once";
    EXPECT_EQ (harness.processor.getMetering().getInputLevel (0), inLevel);
    EXPECT_EQ (harness.processor.getMetering().getOutputLevel (1), outLevel);
    EXPECT_EQ (inputSpectrum (harness.processor), spectrum);
}

TEST (MasterChain, GainMixAndPolarity)
{
    // One setting of input gain, mix and phase, with the single gain expected on the delayed
    // input.
    struct Case
    {
        const char* what;
        float inputDb, mix;
        bool phase;
        float gain; // output = delayed input * gain
    };

    // -24 dB is about 0.0631, so the mix-50 case expects 0.5 + 0.5 * 0.0631 ≈ 0.5316: an untouched
    // dry half plus a processed half scaled by the input gain.
    const float minus24 = juce::Decibels::decibelsToGain (-24.0f);
    const Case cases[] = {
        { "mix 0 ignores the input gain", -24.0f, 0.0f, false, 1.0f },
        { "input gain at mix 50 lowers the processed half", -24.0f, 50.0f, false, 0.5f + 0.5f * minus24 },
        { "phase at mix 100 negates", 0.0f, 100.0f, true, -1.0f },
        { "phase at mix 50 cancels the aligned halves", 0.0f, 50.0f, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A new harness for each case, so no state or smoothing carries over from the case before.
        ProcessorHarness harness;
        harness.setPlain ("input", c.inputDb);
        harness.setPlain ("mix", c.mix);
        harness.setPlain ("phase", c.phase ? 1.0f : 0.0f);
        harness.prepare (rate, block);

        const auto input = testsignals::noise (2, harness.processor.getLatencySamples() + 4096, 0.4f);
        const auto output = harness.run (input, block);
        auto expected = delayed (input, harness.processor.getLatencySamples());
        expected.applyGain (c.gain);

        EXPECT_LE (maxAbsDifference (output, expected), 1e-6f) << c.what;
    }
}

TEST (MasterChain, SoloOfSleepingEnginesSilencesTheEngineSectionAtEveryOversampling)
{
    // Order 0 runs at the host rate; order 2 runs at four times the rate.
    for (int order : { 0, 2 })
    {
        for (auto* solo : { "bassStackSolo", "subEngineSolo" })
        {
            ProcessorHarness harness;
            harness.setPlain ("oversample", (float) order);
            harness.setPlain (solo, 1.0f);
            harness.prepare (rate, block);

            const auto output = harness.run (testsignals::noise (2, 4096, 0.5f), block);
            // The two-argument getMagnitude covers every channel, so both outputs must be silent.
            EXPECT_LE (output.getMagnitude (0, 4096), 1e-6f) << solo << " at order " << order;
        }
    }
}

TEST (MasterChain, HardClipLimitsToUnity)
{
    ProcessorHarness harness;
    harness.prepare (rate, block);
    const int latency = harness.processor.getLatencySamples();
    const int length = latency + 1024;

    juce::AudioBuffer<float> input (2, length);
    // Constant input of +2 on the left and -3 on the right, both beyond full scale.
    for (int i = 0; i < length; ++i)
        input.setSample (0, i, 2.0f), input.setSample (1, i, -3.0f);

    const auto output = harness.run (input, block);
    // Once the latency has passed, the last samples must sit exactly at +1 and -1.
    EXPECT_EQ (output.getSample (0, length - 1), 1.0f);
    EXPECT_EQ (output.getSample (1, length - 1), -1.0f);
    // Over all channels and the whole run, including the start-up, no sample may go past 1 in
    // magnitude.
    EXPECT_LE (output.getMagnitude (0, length), 1.0f);
}

TEST (MasterChain, OversamplingRunsTheEnginesAtTheRaisedRateAndStaysCloseToTheInput)
{
    for (int order = 1; order <= 3; ++order)
    {
        ProcessorHarness harness;
        harness.setPlain ("oversample", (float) order);
        harness.prepare (rate, block);
        // The Wobbler is prepared at the raised rate, for example 48000 * 8 = 384000 Hz at order
        // 3.
        EXPECT_FLOAT_EQ (harness.processor.getEngines().wobbler.getSampleRate(), (float) rate * (float) (1 << order));

        const int latency = harness.processor.getLatencySamples();
        const auto input = testsignals::sine (2, latency + 16384, 100.0, rate, 0.5f);
        const auto output = harness.run (input, block);

        // Past the filters' settling, the engine section (all engines asleep)
        // returns the input delayed by the reported latency, to within the
        // fraction of a sample that the reported whole number leaves out.
        const auto tail = testsignals::slice (output, latency + 8192, 8192);
        const auto expected = testsignals::slice (delayed (input, latency), latency + 8192, 8192);
        // A 0.5-amplitude 100 Hz sine changes by at most about 0.0065 per sample at 48 kHz, so
        // 0.015 allows a little over two samples of misalignment.
        EXPECT_LE (maxAbsDifference (tail, expected), 0.015f) << "order " << order;
    }
}

TEST (MasterChain, WithTwiceOversamplingOnlyTheModulationEnginesRunAtTwiceTheRate)
{
    ProcessorHarness harness;
    harness.setPlain ("oversample", 1.0f);
    harness.setPlain ("bassStackMix", 100.0f);
    harness.prepare (rate, 256);
    // At order 1, the Bass Stack and the sub engine stay at the host rate of 48000 Hz, while the
    // Rumbler runs at 96000 Hz.
    EXPECT_FLOAT_EQ (harness.processor.getEngines().bassStack.getSampleRate(), (float) rate);
    EXPECT_FLOAT_EQ (harness.processor.getEngines().subEngine.getSampleRate(), (float) rate);
    EXPECT_FLOAT_EQ (harness.processor.getEngines().rumbler.getSampleRate(), 2.0f * (float) rate);

    auto block = testsignals::noise (2, 256, 0.3f);
    harness.processBlock (block);
    // One 256-sample block moves the Bass Stack's scope index to 256, not the 512 samples of the
    // raised rate.
    EXPECT_EQ (harness.processor.getEngines().bassStack.getScopeWriteIndex(), 256)
        << "the Bass Stack sees the host's block";
}

TEST (MasterChain, HostBlocksLargerThanPreparedAreStillProcessedWithOversampling)
{
    ProcessorHarness harness;
    harness.setPlain ("oversample", 3.0f);
    // Prepared for 512 samples at order 3, then run in 2048-sample host blocks, four times the
    // prepared size.
    harness.prepare (rate, 512);

    const int latency = harness.processor.getLatencySamples();
    const auto input = testsignals::sine (2, latency + 8192, 220.0, rate, 0.5f);
    const auto output = harness.run (input, 2048);
    EXPECT_TRUE (testsignals::allFinite (output));
    // The RMS of a 4096-sample window after the latency must match the input's RMS over the same
    // span of signal.
    EXPECT_NEAR (output.getRMSLevel (0, latency + 4096, 4096), input.getRMSLevel (0, 4096, 4096), 0.01f);
}

TEST (MasterChain, OneChannelLayoutRunsTheSameChainAndLeavesTheSecondMeterAlone)
{
    // The argument gives the harness a one-channel layout.
    ProcessorHarness harness (1);
    harness.prepare (rate, block);
    const auto input = testsignals::noise (1, (harness.processor.getLatencySamples() / block + 16) * block, 0.5f);

    const auto output = harness.run (input, block);

    EXPECT_LE (maxAbsDifference (output, delayed (input, harness.processor.getLatencySamples())), 1e-6f);
    EXPECT_GT (harness.processor.getMetering().getInputLevel (0), 0.2f);
    // With only one channel in the layout, both meters for channel 1 must stay at zero.
    EXPECT_EQ (harness.processor.getMetering().getInputLevel (1), 0.0f);
    EXPECT_EQ (harness.processor.getMetering().getOutputLevel (1), 0.0f);
}

// With every engine on, so that the engines' filters, delays and shifters
// would carry a non-finite sample on long after the output stage let it go.
TEST (MasterChain, NonFiniteInputIsTreatedAsSilence)
{
    // Two identical processors: one gets the non-finite samples, the other gets zeros in their
    // place.
    ProcessorHarness poisoned, clean;
    for (auto* harness : { &poisoned, &clean })
    {
        harness->setPlain ("oversample", 1.0f);
        // Every engine is made fully wet, so non-finite values would reach all their filters and
        // delays.
        for (const char* mix : { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" })
            harness->setPlain (mix, 100.0f);
        harness->prepare (rate, block);
    }

    auto input = testsignals::noise (2, 8192, 0.5f);
    auto zeroed = input;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    // 30 bad samples, every 7 samples from sample 2000, alternating between channels and cycling
    // through NaN, +inf and -inf.
    for (int i = 0; i < 30; ++i)
    {
        input.setSample (i % 2, 2000 + i * 7, bad[i % 3]);
        zeroed.setSample (i % 2, 2000 + i * 7, 0.0f);
    }

    const auto poisonedOut = poisoned.run (input, block);
    const auto cleanOut = clean.run (zeroed, block);

    EXPECT_TRUE (testsignals::allFinite (poisonedOut));
    // The outputs must be identical, so a non-finite sample must act exactly like a zero.
    EXPECT_EQ (maxAbsDifference (poisonedOut, cleanOut), 0.0f);
    EXPECT_TRUE (std::isfinite (poisoned.processor.getMetering().getInputLevel (0)));
}

TEST (MasterChain, ALayoutChangeBetweenPreparationsRebuildsTheOversampler)
{
    // Starts with one channel at order 1 and processes audio, then switches to stereo and prepares
    // again.
    ProcessorHarness harness (1);
    harness.setPlain ("oversample", 1.0f);
    harness.prepare (rate, block);
    harness.run (testsignals::noise (1, 1024, 0.5f), block);

    const auto stereo = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (harness.processor.setBusesLayout ({ { stereo }, { stereo } }));
    harness.prepare (rate, block);

    const int latency = harness.processor.getLatencySamples();
    const auto input = testsignals::sine (2, latency + 8192, 100.0, rate, 0.5f);
    const auto output = harness.run (input, block);
    EXPECT_TRUE (testsignals::allFinite (output));
    EXPECT_NEAR (output.getRMSLevel (1, latency + 4096, 4096), input.getRMSLevel (1, 4096, 4096), 0.01f)
        << "the second channel goes through the engine section too";
}
