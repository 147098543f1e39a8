#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr float toneLevel = 0.5f;

double decibels (double x) { return 20.0 * std::log10 (std::max (x, 1e-12)); }

// How far a split keeps a low mono tone from what the engine above it does:
// the widest of the left/right balance swing, the level swing, and the mean
// level's distance from the dry tone's, in dB, over windows of whole periods
// about 100 ms long (a third of the LFO's cycle at its default rate).
double lowBandDisturbance (const juce::AudioBuffer<float>& out, double toneHz, int from)
{
    const int periodsPerWindow = (int) std::lround (0.1 * toneHz);
    const int window = (int) std::lround (periodsPerWindow * rate / toneHz);
    double lowestBalance = 1e9, highestBalance = -1e9, lowestLevel = 1e9, highestLevel = -1e9;
    double power = 0.0;
    int windows = 0;

    for (int start = from; start + window <= out.getNumSamples(); start += window, ++windows)
    {
        const double left = out.getRMSLevel (0, start, window), right = out.getRMSLevel (1, start, window);
        const double windowPower = 0.5 * (left * left + right * right);
        const double balance = decibels (left / std::max (right, 1e-12));
        const double level = 10.0 * std::log10 (std::max (windowPower, 1e-24));
        lowestBalance = std::min (lowestBalance, balance);
        highestBalance = std::max (highestBalance, balance);
        lowestLevel = std::min (lowestLevel, level);
        highestLevel = std::max (highestLevel, level);
        power += windowPower;
    }

    const double dryLevel = decibels (toneLevel / std::sqrt (2.0));
    const double meanLevel = 10.0 * std::log10 (power / windows);
    return std::max ({ highestBalance - lowestBalance, highestLevel - lowestLevel, std::abs (meanLevel - dryLevel) });
}

struct SplitCase
{
    const char* engine;
    double toneHz;
    float depth;
    double mostDb;
};

const SplitCase splitCases[] = {
    { "wobbler", 55.0, 0.0f, 1.0 }, { "wobbler", 55.0, 100.0f, 1.0 }, { "wobbler", 80.0, 100.0f, 3.0 },
    { "rumbler", 55.0, 0.0f, 1.0 }, { "rumbler", 55.0, 100.0f, 1.0 }, { "rumbler", 80.0, 100.0f, 3.0 },
    { "shaker", 55.0, 0.0f, 1.0 },  { "shaker", 55.0, 100.0f, 1.0 },  { "shaker", 80.0, 100.0f, 3.0 },
};
} // namespace

// A low mono tone under each engine, split at 120 Hz: the engine works on
// what lies above the split and leaves the tone mono and steady.
TEST (MonoSplit, KeepsALowMonoToneSteadyUnderEachEngine)
{
    for (const auto& c : splitCases)
    {
        const std::string engine = c.engine;
        SCOPED_TRACE (engine + " at depth " + std::to_string ((int) c.depth) + ", " + std::to_string ((int) c.toneHz)
                      + " Hz");

        ProcessorHarness harness;
        harness.setPlain ("monoFreq", 120.0f);
        harness.setPlain (engine + "Mix", 100.0f);
        harness.setPlain (engine + "Depth", c.depth);
        harness.setPlain (engine + "MonoSplit", 1.0f);
        harness.prepare (rate, blockSize);

        const auto out = harness.run (testsignals::sine (2, (int) (3.0 * rate), c.toneHz, rate, toneLevel), blockSize);
        const double disturbance = lowBandDisturbance (out, c.toneHz, (int) rate);
        std::printf ("%-8s depth %3d  %2d Hz  %.2f dB\n", c.engine, (int) c.depth, (int) c.toneHz, disturbance);
        EXPECT_LE (disturbance, c.mostDb);
    }
}

namespace
{
// The steepest sample-to-sample step a sum of sines of these amplitudes and
// frequencies can take, whatever their phases.
float steepestStep (std::initializer_list<std::pair<float, double>> partials)
{
    double slope = 0.0;
    for (const auto& [amplitude, hz] : partials)
        slope += amplitude * juce::MathConstants<double>::twoPi * hz / rate;
    return (float) slope;
}

float largestStep (const juce::AudioBuffer<float>& audio)
{
    float largest = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 1; i < audio.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (audio.getSample (ch, i) - audio.getSample (ch, i - 1)));
    return largest;
}
} // namespace

// The split's phase turn moves with its frequency, and must do so smoothly.
TEST (MonoSplit, SweepingTheSplitFrequencyUnderATremoloMakesNoStep)
{
    ProcessorHarness harness;
    harness.setPlain ("rumblerMix", 100.0f);
    harness.prepare (rate, blockSize);

    const auto tone = testsignals::sine (2, 188 * blockSize, 110.0, rate, toneLevel);
    juce::AudioBuffer<float> out (2, tone.getNumSamples());
    for (int start = 0; start < tone.getNumSamples(); start += blockSize)
    {
        const float position = (float) start / (float) tone.getNumSamples();
        harness.setPlain ("monoFreq", 40.0f * std::pow (10.0f, position));
        juce::AudioBuffer<float> block (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, tone, ch, start, blockSize);
        harness.processBlock (block);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, blockSize);
    }

    EXPECT_LE (largestStep (out), 1.05f * steepestStep ({ { toneLevel, 110.0 } }));
}

// With oversampling on, the up- and down-sampling run only while an engine
// is awake: an engine that wakes and sleeps brings them in and out without a
// click, the output stays on the reported latency, and that never moves.
TEST (MonoSplit, AnEngineWakingAndSleepingWhileOversampledMakesNoClick)
{
    for (int order : { 1, 3 })
    {
        SCOPED_TRACE ("oversample order " + std::to_string (order));
        ProcessorHarness harness;
        harness.setPlain ("oversample", (float) order);
        harness.setPlain ("shakerDepth", 0.0f); // the wet path is the left input at -3 dB
        harness.setPlain ("shakerMonoSplit", 0.0f);
        harness.prepare (rate, blockSize);
        const int latency = harness.processor.getLatencySamples();

        auto tone = testsignals::sine (2, 188 * blockSize, 110.0, rate, 0.4f);
        const auto treble = testsignals::sine (2, tone.getNumSamples(), 5000.0, rate, 0.1f);
        for (int ch = 0; ch < 2; ++ch)
            tone.addFrom (ch, 0, treble, ch, 0, tone.getNumSamples());

        juce::AudioBuffer<float> out (2, tone.getNumSamples());
        for (int start = 0, blockIndex = 0; start < tone.getNumSamples(); start += blockSize, ++blockIndex)
        {
            harness.setPlain ("shakerMix", (blockIndex / 12) % 2 == 1 ? 100.0f : 0.0f);
            juce::AudioBuffer<float> block (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, tone, ch, start, blockSize);
            harness.processBlock (block);
            ASSERT_EQ (harness.processor.getLatencySamples(), latency);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, blockSize);
        }

        EXPECT_LE (largestStep (out), 1.05f * steepestStep ({ { 0.4f, 110.0 }, { 0.1f, 5000.0 } }));

        // Output over input at the reported latency is the engine's gain, which
        // only ever glides between 1 and -3 dB; a path off by a sample would
        // make it follow the waveform instead.
        float largestJump = 0.0f;
        const auto ratioAt = [&] (int i) { return out.getSample (0, i) / tone.getSample (0, i - latency); };
        for (int i = latency + 1; i < out.getNumSamples(); ++i)
        {
            if (std::abs (tone.getSample (0, i - latency)) < 0.25f
                || std::abs (tone.getSample (0, i - 1 - latency)) < 0.25f)
                continue;
            ASSERT_GT (ratioAt (i), 0.69f) << i;
            ASSERT_LT (ratioAt (i), 1.01f) << i;
            largestJump = std::max (largestJump, std::abs (ratioAt (i) - ratioAt (i - 1)));
        }
        EXPECT_LT (largestJump, 0.01f);
    }
}

// The split turns the wet signal's phase around its frequency; the dry part
// of the global mix takes the same turn, or the two would cancel there.
TEST (MonoSplit, TheGlobalMixSumsDryAndSplitWetWithoutANotch)
{
    for (int order : { 0, 3 })
        for (float mix : { 25.0f, 50.0f })
            for (double toneHz : { 60.0, 120.0, 250.0 })
            {
                SCOPED_TRACE ("order " + std::to_string (order) + ", mix " + std::to_string ((int) mix) + ", "
                              + std::to_string ((int) toneHz) + " Hz");
                ProcessorHarness harness;
                harness.setPlain ("oversample", (float) order);
                harness.setPlain ("mix", mix);
                harness.setPlain ("rumblerMix", 1.0f); // awake, so its split is in, and all but transparent
                harness.prepare (rate, blockSize);

                const auto out = harness.run (testsignals::sine (2, 94 * blockSize, toneHz, rate, toneLevel),
                                              blockSize);
                const float level = out.getRMSLevel (0, 48 * blockSize, 46 * blockSize);
                EXPECT_NEAR (decibels (level / (toneLevel / std::sqrt (2.0))), 0.0, 0.3);
            }
}
