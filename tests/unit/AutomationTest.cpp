#include "support/Analysis.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Hosts hand the plug-in one value per block. A fade drawn in the host must
// come out as a fade, not as a staircase of small clicks.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double toneHz = 110.0;

struct Setting
{
    std::string id;
    float value;
};

struct AutomationCase
{
    const char* id;
    float from, to;
    std::vector<Setting> setup;
};

const std::vector<Setting> bassStackOn { { "bassStackMix", 100.0f } };
const std::vector<Setting> subEngineOn { { "subEngineMix", 100.0f } };

std::vector<Setting> modulationOn (const std::string& engine, bool split = false)
{
    return { { engine + "Mix", 100.0f }, { engine + "MonoSplit", split ? 1.0f : 0.0f } };
}

// Energy above 3 kHz, where a clean 110 Hz tone has none, against the whole.
double highBandShareDb (const juce::AudioBuffer<float>& output, int start, int length)
{
    const auto spectrum = analysis::spectrum (output.getReadPointer (0, start), length, rate);
    double high = 0.0, all = 0.0;
    for (size_t k = 0; k < spectrum.magnitude.size(); ++k)
    {
        const double energy = spectrum.magnitude[k] * spectrum.magnitude[k];
        all += energy;
        if ((double) k * spectrum.binHz >= 3000.0)
            high += energy;
    }
    return 10.0 * std::log10 (high / all + 1.0e-30);
}

// The host moves `id` in a straight line over two seconds, one value a
// block, on a steady tone; returns the high band's share over the ramp.
double rampedHighBandDb (const AutomationCase& c, bool moving)
{
    ProcessorHarness harness;
    for (const auto& s : c.setup)
        harness.setPlain (s.id, s.value);
    harness.setPlain (c.id, moving ? c.from : c.to);
    harness.prepare (rate, blockSize);

    const int latency = harness.processor.getLatencySamples();
    const int settleBlocks = (latency + (int) (0.5 * rate)) / blockSize + 1;
    const int rampBlocks = (int) (2.0 * rate) / blockSize;
    const int totalBlocks = settleBlocks + rampBlocks + latency / blockSize + 20;
    const auto input = testsignals::sine (2, totalBlocks * blockSize, toneHz, rate, 0.5f);
    juce::AudioBuffer<float> output (2, input.getNumSamples());

    juce::AudioBuffer<float> block (2, blockSize);
    for (int b = 0; b < totalBlocks; ++b)
    {
        if (moving && b >= settleBlocks && b <= settleBlocks + rampBlocks)
            harness.setPlain (c.id, c.from + (c.to - c.from) * (float) (b - settleBlocks) / (float) rampBlocks);

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, b * blockSize, blockSize);
        harness.processBlock (block);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
    }

    const int rampStart = settleBlocks * blockSize + latency - blockSize;
    return highBandShareDb (output, rampStart, (rampBlocks + 4) * blockSize);
}
} // namespace

TEST (Automation, EveryContinuousValueGlidesWithoutZipperNoise)
{
    const std::vector<AutomationCase> cases {
        { "output", -24.0f, 0.0f, {} },
        { "input", -24.0f, 0.0f, {} },
        { "mix", 100.0f, 0.0f, bassStackOn },
        { "bassStackIn", -24.0f, 0.0f, bassStackOn },
        { "bassStackOut", -24.0f, 0.0f, bassStackOn },
        { "subEngineOut", -24.0f, 0.0f, subEngineOn },
        { "wobblerIn", -24.0f, 0.0f, modulationOn ("wobbler") },
        { "wobblerOut", -24.0f, 0.0f, modulationOn ("wobbler") },
        { "wobblerDepth", 0.0f, 100.0f, modulationOn ("wobbler") },
        { "wobblerRate", 0.5f, 8.0f, modulationOn ("wobbler") },
        { "rumblerIn", -24.0f, 0.0f, modulationOn ("rumbler") },
        { "rumblerOut", -24.0f, 0.0f, modulationOn ("rumbler") },
        { "rumblerDepth", 0.0f, 100.0f, modulationOn ("rumbler") },
        { "rumblerRate", 0.5f, 8.0f, modulationOn ("rumbler") },
        { "shakerIn", -24.0f, 0.0f, modulationOn ("shaker") },
        { "shakerOut", -24.0f, 0.0f, modulationOn ("shaker") },
        { "shakerDepth", 0.0f, 100.0f, modulationOn ("shaker") },
        { "shakerRate", 0.5f, 8.0f, modulationOn ("shaker") },
        { "monoFreq", 40.0f, 400.0f, modulationOn ("rumbler", true) },
    };

    for (const auto& c : cases)
    {
        // Where an engine itself puts more than that above 3 kHz on a steady
        // tone (the Wobbler's interpolated sweep, the Sub Engine's voice),
        // the ramp adds nothing to what it puts there standing still.
        const double still = rampedHighBandDb (c, false);
        const double ramped = rampedHighBandDb (c, true);
        EXPECT_LT (ramped, std::max (-110.0, still + 1.0))
            << c.id << " from " << c.from << " to " << c.to << " (standing still: " << still << " dB)";
        std::printf ("%-14s still %7.1f dB, ramped %7.1f dB\n", c.id, still, ramped);
    }
}

// A jump is heard as a short fade: no step between two samples is larger than
// the tone's own steepest step at the new gain.
TEST (Automation, AJumpOfTheOutputGainIsNoSteeperThanTheToneItself)
{
    ProcessorHarness harness;
    harness.setPlain ("output", -24.0f);
    harness.prepare (rate, blockSize);
    const int latency = harness.processor.getLatencySamples();

    const auto input = testsignals::sine (2, latency + 40 * blockSize, toneHz, rate, 0.5f);
    auto settled = harness.run (testsignals::slice (input, 0, latency + 20 * blockSize), blockSize);
    harness.setPlain ("output", 0.0f);
    const auto after = harness.run (testsignals::slice (input, latency + 20 * blockSize, 20 * blockSize), blockSize);

    const float toneStep = 0.5f * (float) (2.0 * juce::MathConstants<double>::pi * toneHz / rate);
    float largest = std::abs (after.getSample (0, 0) - settled.getSample (0, settled.getNumSamples() - 1));
    for (int i = 1; i < after.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (after.getSample (0, i) - after.getSample (0, i - 1)));

    EXPECT_LE (largest, toneStep * 1.001f);
    EXPECT_NEAR (after.getMagnitude (0, 10 * blockSize, 10 * blockSize), 0.5f, 1e-3f) << "at 0 dB in the end";
}
