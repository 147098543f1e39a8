/*
 * Checks the analog stage through the whole plug-in and on its own: the faint floor and 50 Hz hum
 * it adds to silence, how its hum phase advances, that switching it off leaves signal and phase
 * untouched, and that output gain scales its floor. amplitudeAt reads one frequency's amplitude by
 * correlating with a cosine and a sine, and the floor tests analyse from the reported latency on,
 * over whole cycles of the hum.
 */
#include "core/AnalogStage.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Amplitude of the component at `frequency`, by correlation over whole cycles.
double amplitudeAt (const float* samples, int count, double frequency, double rate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * frequency * i / rate;
        re += samples[i] * std::cos (phase);
        im += samples[i] * std::sin (phase);
    }
    // For a sine of amplitude A over whole cycles the sums reach A times count over 2 in length,
    // so doubling and dividing by count gives A back.
    return 2.0 * std::sqrt (re * re + im * im) / count;
}

double mean (const float* samples, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += samples[i];
    return sum / count;
}

// One second of silence at 48 kHz through the plug-in with the analog stage on.
juce::AudioBuffer<float> analogFloor (ProcessorHarness& harness, float outputDb = 0.0f)
{
    // Parameters are set before prepare, so the first block already runs with them.
    harness.setPlain ("analog", 1.0f);
    harness.setPlain ("output", outputDb);
    harness.prepare (48000.0, 480);

    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    return harness.run (silence, 480);
}
} // namespace

TEST (AnalogStage, AddsAFaintFloorWithAPositiveMeanAndA50HzHum)
{
    ProcessorHarness harness;
    const auto output = analogFloor (harness);
    const int latency = harness.processor.getLatencySamples();
    const float* left = output.getReadPointer (0, latency);
    const float* right = output.getReadPointer (1, latency);
    // The count is trimmed to whole 960-sample cycles of 50 Hz at 48 kHz: a latency of 100 leaves
    // 47900, trimmed to 47040.
    const int count = 48000 - latency - (48000 - latency) % 960;

    // These are -7 dB and -69 dB as amplitudes, so the hum expected at the left output is about
    // 1.6e-4.
    const double outputLevel = std::pow (10.0, -0.35);
    const double humLevel = outputLevel * std::pow (10.0, -3.45);

    EXPECT_LT (output.getMagnitude (0, 48000), 1e-3f);
    EXPECT_GT (mean (left, count), 1e-5);
    EXPECT_NEAR (amplitudeAt (left, count, 50.0, 48000.0), humLevel, humLevel * 0.1);
    EXPECT_LT (amplitudeAt (left, count, 73.0, 48000.0), humLevel * 0.2) << "a line, not a broad hump";

    double difference = 0.0;
    for (int i = 0; i < count; ++i)
        difference += std::abs (left[i] - right[i]);
    EXPECT_GT (difference / count, 1e-6) << "even and odd channels carry different pink noise";
    EXPECT_NEAR (amplitudeAt (right, count, 50.0, 48000.0), amplitudeAt (left, count, 50.0, 48000.0), humLevel * 0.05);
}

TEST (AnalogStage, HumPhaseAdvancesBy50HzAndWrapsEvery960SamplesAt48k)
{
    grumvale::AnalogStage stage;
    stage.prepare (48000.0);
    juce::AudioBuffer<float> block (1, 480);
    block.clear();

    stage.process (block);
    // 480 samples at 48 kHz are half a 50 Hz cycle, so the phase stands at 0.5.
    EXPECT_NEAR (stage.getHumPhase(), 0.5f, 1e-4f);
    stage.process (block);
    // After a whole cycle the phase may sit just under 1 or just over 0, so the distance to either
    // end is checked.
    EXPECT_LT (std::min (stage.getHumPhase(), 1.0f - stage.getHumPhase()), 1e-4f);
}

TEST (AnalogStage, OffLeavesTheSignalAndTheStageAlone)
{
    ProcessorHarness harness;
    harness.setPlain ("analog", 1.0f);
    harness.prepare (48000.0, 100);
    juce::AudioBuffer<float> silence (2, 100);
    silence.clear();
    harness.run (silence, 100);
    // The phase is read after the stage has run, so it has moved away from where prepare left it.
    const float phase = ProcessorInspector::output (harness.processor).getAnalogStage().getHumPhase();

    harness.setPlain ("analog", 0.0f);
    const auto output = harness.run (testsignals::noise (2, 4800, 0.1f), 100);
    // Exact equality: the hum phase does not move while the stage is off.
    EXPECT_EQ (ProcessorInspector::output (harness.processor).getAnalogStage().getHumPhase(), phase);

    const int latency = harness.processor.getLatencySamples();
    // The default seed rebuilds the same noise that went in, so the output must be exactly the
    // input delayed by the latency.
    const auto input = testsignals::noise (2, 4800, 0.1f);
    for (int i = latency; i < 4800; ++i)
        ASSERT_FLOAT_EQ (output.getSample (0, i), input.getSample (0, i - latency));
}

TEST (AnalogStage, OutputGainRaisesTheFloor)
{
    std::vector<double> hum;
    for (float outputDb : { 0.0f, 24.0f })
    {
        ProcessorHarness harness;
        const auto output = analogFloor (harness, outputDb);
        // Analysis starts 960 samples in and covers 46080 samples, 48 whole hum cycles; 24 dB is a
        // gain of about 15.85.
        hum.push_back (amplitudeAt (output.getReadPointer (0, 960), 48000 - 1920, 50.0, 48000.0));
    }
    EXPECT_NEAR (hum[1] / hum[0], juce::Decibels::decibelsToGain (24.0), 0.5);
}
