/*
 * Tests the spectrum and level feeds: a SpectrumAnalyzer on its own, and the processor's metering
 * through ProcessorHarness. The analyzer is pushed audio and read into 512 slots. A frame needs
 * 2048 samples, and the tests expect a new spectrum every 1024 samples after that. Until the first
 * frame, every slot reads -60; in silence every slot reads -100. A tone centred on bin k of a
 * 2048-point frame is expected to peak in slot k / 2. A reader that falls behind gets the newest
 * frame, and a full FIFO drops samples rather than blocking the writer.
 */
#include "core/SpectrumAnalyzer.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
// Copies the analyzer's 512 slots into an array, so tests can iterate over them and use
// std::max_element.
std::array<float, 512> read (grumvale::SpectrumAnalyzer& analyzer)
{
    std::array<float, 512> slots {};
    analyzer.read (slots.data());
    return slots;
}

void feed (grumvale::SpectrumAnalyzer& analyzer, const juce::AudioBuffer<float>& signal) { analyzer.push (signal); }
} // namespace

TEST (SpectrumFeed, ReadsMinus60BeforeTheFirstFrameAndMinus100InSilence)
{
    grumvale::SpectrumAnalyzer analyzer;
    // 2047 samples is one short of a frame, so no spectrum is published yet.
    juce::AudioBuffer<float> silence (2, 2047);
    silence.clear();

    feed (analyzer, silence);
    for (float slot : read (analyzer))
        ASSERT_EQ (slot, -60.0f);

    juce::AudioBuffer<float> one (2, 1);
    one.clear();
    // The single extra sample completes the first 2048-sample frame, which is all silence.
    feed (analyzer, one);
    for (float slot : read (analyzer))
        ASSERT_EQ (slot, -100.0f);
}

TEST (SpectrumFeed, ASteadySineCentredOnABinReadsTheSameInEveryPublishedSpectrum)
{
    constexpr double rate = 48000.0;
    constexpr int bin = 64;
    // 64 * 48000 / 2048 = 1500 Hz lies exactly on bin 64, so the tone is expected in slot 32.
    const auto sine = testsignals::sine (2, 1024 * 12, bin * rate / 2048.0, rate, 1.0f);

    grumvale::SpectrumAnalyzer analyzer;

    // With 1024 samples per hop, hop 1 completes the first frame, and each later hop is expected
    // to publish a new one.
    for (int hop = 0; hop < 12; ++hop)
    {
        feed (analyzer, testsignals::slice (sine, hop * 1024, 1024));
        if (hop == 0)
            continue; // the first frame needs 2048 samples

        const auto slots = read (analyzer);
        EXPECT_NEAR (slots[bin / 2], 54.2f, 0.1f) << "spectrum " << hop;
        EXPECT_EQ (std::max_element (slots.begin(), slots.end()) - slots.begin(), bin / 2);
        // Four slots above the peak must already be below 0 dB.
        EXPECT_LT (slots[bin / 2 + 4], 0.0f) << "a full frame keeps the main lobe narrow";
    }
}

TEST (SpectrumFeed, AveragesTheChannels)
{
    constexpr double rate = 48000.0;
    auto signal = testsignals::sine (2, 2048, 32 * rate / 2048.0, rate, 1.0f);
    // With the right channel negated, the mono average of the two channels is zero, so slot 16
    // (the 750 Hz bin) reads the silence floor.
    signal.applyGain (1, 0, 2048, -1.0f); // channels cancel in the mono average

    grumvale::SpectrumAnalyzer analyzer;
    feed (analyzer, signal);
    EXPECT_EQ (read (analyzer)[16], -100.0f);
}

TEST (SpectrumFeed, AReaderThatFallsBehindSeesTheNewestFrame)
{
    constexpr double rate = 48000.0;
    const auto low = testsignals::sine (1, 20 * 1024, 32 * rate / 2048.0, rate, 1.0f);
    const auto high = testsignals::sine (1, 2048, 96 * rate / 2048.0, rate, 1.0f);

    grumvale::SpectrumAnalyzer analyzer;
    feed (analyzer, low);
    // 2048 samples of the 2250 Hz tone (bin 96, slot 48) exactly fill the newest frame, after 20 *
    // 1024 samples of the 750 Hz tone that were never read.
    feed (analyzer, high); // one whole frame of the second tone, nothing read in between

    const auto slots = read (analyzer);
    EXPECT_EQ (std::max_element (slots.begin(), slots.end()) - slots.begin(), 48);
    EXPECT_NEAR (slots[48], 54.2f, 0.1f);
}

TEST (SpectrumFeed, WithoutAReaderTheFifoFillsAndDropsInsteadOfWaiting)
{
    constexpr double rate = 48000.0;
    grumvale::SpectrumAnalyzer analyzer;
    const auto sine = testsignals::sine (2, 4096, 32 * rate / 2048.0, rate, 1.0f);

    // 200 * 4096 = 819200 samples.
    for (int i = 0; i < 200; ++i) // 800 k samples, more than the FIFO holds
        feed (analyzer, sine);

    const auto slots = read (analyzer);
    EXPECT_NEAR (slots[16], 54.2f, 0.1f);

    feed (analyzer, sine);
    EXPECT_NEAR (read (analyzer)[16], 54.2f, 0.1f) << "the FIFO takes samples again once read";
}

TEST (SpectrumFeed, TheWindowSeesTheHostRateOnlyOncePrepared)
{
    ProcessorHarness harness;
    EXPECT_EQ (harness.processor.getPreparedSampleRate(), 0.0);

    harness.prepare (96000.0, 256);
    EXPECT_EQ (harness.processor.getPreparedSampleRate(), 96000.0);
}

TEST (LevelFeed, ConstantHalfReadsHalfOnBothMetersAndOnlyTheInputSpectrumMovesAtMixZero)
{
    ProcessorHarness harness;
    harness.prepare (44100.0, 512);
    // The added 4096 samples give the output side settled audio once the latency has passed.
    const int length = harness.processor.getLatencySamples() + 4096;
    juce::AudioBuffer<float> input (2, length);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (input.getWritePointer (ch), 0.5f, length);

    harness.run (input, 512);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_FLOAT_EQ (harness.processor.getMetering().getInputLevel ((size_t) ch), 0.5f);
        EXPECT_FLOAT_EQ (harness.processor.getMetering().getOutputLevel ((size_t) ch), 0.5f);
    }

    std::array<float, 512> in {}, out {};
    harness.processor.getMetering().readInputSpectrum (in.data());
    harness.processor.getMetering().readOutputSpectrum (out.data());
    // A constant signal lands in slot 0.
    EXPECT_GT (in[0], 50.0f) << "DC of 0.5 over a Hann window";
    EXPECT_NEAR (out[0], in[0], 0.5f);
}

TEST (LevelFeed, LevelsFollowTheInputAndOutputGains)
{
    ProcessorHarness harness;
    harness.setPlain ("input", -6.0f);
    harness.setPlain ("output", 6.0f);
    // A 441 Hz period is 100 samples, so each 500-sample block holds five whole periods.
    harness.prepare (44100.0, 500); // whole periods of 441 Hz per block

    // Enough whole blocks to pass the latency, then 16 more.
    const int blocks = harness.processor.getLatencySamples() / 500 + 16;
    harness.run (testsignals::sine (2, blocks * 500, 441.0, 44100.0, 0.2f), 500);

    // The RMS of a sine with amplitude 0.2 is 0.2 / sqrt 2 ≈ 0.1414.
    const float rms = 0.2f / std::sqrt (2.0f);
    // The input meter reads after the -6 dB input gain, about 0.0709; the output meter is expected
    // back at the unscaled RMS.
    EXPECT_NEAR (harness.processor.getMetering().getInputLevel (0), rms * juce::Decibels::decibelsToGain (-6.0f),
                 1e-3f);
    EXPECT_NEAR (harness.processor.getMetering().getOutputLevel (0), rms, 1e-3f);
}

TEST (SpectrumFeed, TheProcessorPublishesAFullScaleSineAt54Point2DbOnBothSides)
{
    constexpr double rate = 48000.0;
    constexpr int bin = 64;
    ProcessorHarness harness;
    harness.prepare (rate, 512);

    std::array<float, 512> in {}, out {};
    harness.processor.getMetering().readInputSpectrum (in.data());
    harness.processor.getMetering().readOutputSpectrum (out.data());
    // Before any audio has been processed, both spectra still hold their initial -60.
    EXPECT_EQ (in[0], -60.0f);
    EXPECT_EQ (out[0], -60.0f);

    // Whole 512-sample blocks that cover the latency, plus eight more.
    const int length = (harness.processor.getLatencySamples() / 512 + 8) * 512;
    harness.run (testsignals::sine (2, length, bin * rate / 2048.0, rate, 1.0f), 512);

    harness.processor.getMetering().readInputSpectrum (in.data());
    harness.processor.getMetering().readOutputSpectrum (out.data());
    EXPECT_NEAR (in[bin / 2], 54.2f, 0.1f);
    EXPECT_NEAR (out[bin / 2], 54.2f, 0.1f) << "the output is the input, delayed";
    EXPECT_EQ (std::max_element (out.begin(), out.end()) - out.begin(), bin / 2);
}
