/*
 * Runs the plug-in through the hosted-instance helpers and checks that the latency it reports
 * matches where its audio actually comes out. Each test loads a fresh instance, sets parameters in
 * plain units, prepares it and reads getLatencySamples before rendering, so the figure checked is
 * the one a host would compensate by. A click must come out once at that latency. Bypass must
 * equal the input delayed by it exactly. Switches made mid-tone may step no more than the tone
 * itself, and a later prepare must report the same latency whichever engines were woken.
 */
#include "host/HostedInstance.h"
#include "support/Signals.h"

#include <cmath>

// Timing as a host meets it: the dry path and the bypass against the reported
// latency, and switches made while audio plays.
namespace
{
using hosted::loadPlugin;
using hosted::setPlain;

// Mix parameters of the five engines; the last test raises each to 100 to wake them all before
// preparing again.
const char* const engineMixes[] = { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" };

// Largest sample-to-sample change in [from, to) on any channel.
float largestStep (const juce::AudioBuffer<float>& b, int from, int to)
{
    // An empty or out-of-range span leaves this at 0.
    float step = 0.0f;
    // Starting at max (1, from) keeps i - 1 inside the buffer, and the end is clipped to its
    // length.
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = std::max (1, from); i < std::min (to, b.getNumSamples()); ++i)
            step = std::max (step, std::abs (b.getSample (ch, i) - b.getSample (ch, i - 1)));
    return step;
}
} // namespace

TEST (Timing, AClickAtEveryMixComesOutOnceAtTheReportedLatency)
{
    constexpr double rate = 48000.0;
    // The input is clickAt + latency + 8192 samples long, so the delayed click lands well away
    // from both ends; window is the half-width around it allowed to hold the click's own smear.
    constexpr int block = 512, clickAt = 1000, window = 64;

    for (int order : { 0, 2 })
    {
        // Each mix from dry to fully wet must put the click at the same place, so every path the
        // mix blends in has to match the reported latency.
        for (float mix : { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f })
        {
            const auto what = "order " + juce::String (order) + ", mix " + juce::String (mix);
            SCOPED_TRACE (what);
            // A fresh instance per case, so nothing from an earlier order or mix carries over.
            auto instance = loadPlugin (rate, block);
            ASSERT_NE (instance, nullptr);
            setPlain (*instance, "oversample", (float) order);
            setPlain (*instance, "mix", mix);
            pluginhost::prepare (*instance, rate, block);
            // Read after prepare, since the oversampling order set above can change it.
            const int latency = instance->getLatencySamples();

            juce::AudioBuffer<float> input (2, clickAt + latency + 8192);
            input.clear();
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, clickAt, 0.5f);
            const auto output = pluginhost::process (*instance, input, block);

            const float* left = output.getReadPointer (0);
            // Index of the largest absolute sample on the left channel: where the click came out.
            const auto loudest = (int) (std::max_element (left, left + output.getNumSamples(),
                                                          [] (float a, float b) { return std::abs (a) < std::abs (b); })
                                        - left);
            // total is the energy of the whole output; aside leaves out the 129 samples within
            // window of clickAt + latency, so an echo or a misplaced copy shows up in it.
            double total = 0.0, aside = 0.0;
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                total += (double) left[i] * left[i];
                if (std::abs (i - (clickAt + latency)) > window)
                    aside += (double) left[i] * left[i];
            }

            RecordProperty (what.toStdString(), "click at +" + std::to_string (loudest - clickAt) + ", latency "
                                                    + std::to_string (latency));
            // Without oversampling the click stays a single sample; the
            // oversampler's filters smear it by about a sample.
            EXPECT_NEAR (loudest - clickAt, latency, order == 0 ? 0 : 1);
            EXPECT_LT (aside, 1e-3 * total) << "a second click lies elsewhere";
            if (order == 0)
            {
                // With no oversampling the click must also keep its full height of 0.5 at every
                // mix.
                EXPECT_FLOAT_EQ (left[loudest], 0.5f);
            }
        }
    }
}

TEST (Timing, BypassPlaysTheInputDelayedByTheReportedLatency)
{
    constexpr int block = 512;

    for (double rate : { 44100.0, 96000.0 })
    {
        for (int order : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, order " + juce::String (order));
            auto instance = loadPlugin (rate, block);
            ASSERT_NE (instance, nullptr);
            setPlain (*instance, "oversample", (float) order);
            // An engine is turned fully on so that bypass has something to hide; the output must
            // still be the bare input.
            setPlain (*instance, "bassStackMix", 100.0f);
            setPlain (*instance, "bypass", 1.0f);
            pluginhost::prepare (*instance, rate, block);
            const int latency = instance->getLatencySamples();
            // Bypassed, the plug-in still reports a positive latency, and the dry signal must be
            // delayed by exactly that much.
            EXPECT_GT (latency, 0);

            const auto input = testsignals::noise (2, latency + 8192, 0.9f);
            const auto output = pluginhost::process (*instance, input, block);
            // A difference of 0.0 demands a sample-for-sample match, not an approximate one.
            EXPECT_EQ (testsignals::maxAbsDifference (output, testsignals::delayed (input, latency)), 0.0f);
        }
    }
}

TEST (Timing, SwitchesInASteadyToneMakeNoStepBeyondTheTonesOwn)
{
    constexpr double rate = 48000.0;
    // switchAt = 96 * 512 = 49152 samples, about 1.02 s at 48 kHz, a whole number of blocks, so
    // the switch falls between two process calls.
    constexpr int block = 512, switchAt = 96 * block;

    // id names the parameter switched from `from` to `to`; setting lists other parameters set
    // beforehand, all in plain units.
    struct Case
    {
        const char* id;
        float from, to;
        std::vector<std::pair<const char*, float>> setting;
    };

    // The modulation engines run at depth 0 here: their LFOs' own wrap would
    // otherwise step the signal whatever the switch does.
    const Case cases[] = {
        { "bypass", 0, 1, { { "bassStackMix", 100 } } },
        { "bypass", 1, 0, { { "bassStackMix", 100 } } },
        { "phase", 0, 1, {} },
        { "phase", 1, 0, {} },
        { "bassStackMix", 0, 100, {} },
        { "bassStackMix", 100, 0, {} },
        { "bassStackOct", 0, 1, { { "bassStackMix", 100 } } },
        { "bassStackOct", 1, 2, { { "bassStackMix", 100 } } },
        { "bassStackOct", 2, 0, { { "bassStackMix", 100 } } },
        { "subEngineMix", 0, 100, { { "subEngineSolo", 1 } } },
        { "subEngineMix", 100, 0, {} },
        { "wobblerMix", 0, 100, { { "wobblerDepth", 0 } } },
        { "wobblerMix", 100, 0, { { "wobblerDepth", 0 } } },
        { "rumblerMix", 0, 100, { { "rumblerDepth", 0 } } },
        { "shakerMix", 0, 100, { { "shakerDepth", 0 }, { "shakerMonoSplit", 0 } } },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.id) + " " + juce::String (c.from) + " -> " + juce::String (c.to);
        SCOPED_TRACE (what);
        auto instance = loadPlugin (rate, block);
        ASSERT_NE (instance, nullptr);
        for (const auto& [id, value] : c.setting)
            setPlain (*instance, id, value);
        setPlain (*instance, c.id, c.from);
        pluginhost::prepare (*instance, rate, block);
        const int latency = instance->getLatencySamples();

        // A 110 Hz sine at 0.5 that runs 2 s past the switch; at the input its own largest step is
        // about 0.5 * 2π * 110 / 48000 ≈ 0.0072.
        const auto tone = testsignals::sine (2, switchAt + (int) (2.0 * rate), 110.0, rate, 0.5f);
        // Rendered in two calls with the parameter changed between them, as a host does while
        // playing; the two halves are then joined into out.
        auto out = pluginhost::process (*instance, testsignals::slice (tone, 0, switchAt), block);
        setPlain (*instance, c.id, c.to);
        const auto after = pluginhost::process (
            *instance, testsignals::slice (tone, switchAt, tone.getNumSamples() - switchAt), block);
        // keepExistingContent is true, so the first half survives the growth to full length.
        out.setSize (2, tone.getNumSamples(), true, false, false);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, switchAt, after, ch, 0, after.getNumSamples());

        // A waking engine may wait out its latency before it fades in.
        const int settling = latency + (int) (0.3 * rate);
        // settling is latency + 14400 samples. steady takes the largest step before the switch,
        // once preparation has settled, and again from 0.3 s after the transition span to the end.
        // transition covers [switchAt, switchAt + settling).
        const float steady = std::max (
            largestStep (out, settling, switchAt),
            largestStep (out, switchAt + settling + (int) (0.3 * rate), out.getNumSamples()));
        const float transition = largestStep (out, switchAt, switchAt + settling);

        RecordProperty (what.toStdString(),
                        juce::String (transition / steady, 3).toStdString() + " of the steady step");
        // A zero steady step would mean silence and leave the ratio meaningless.
        EXPECT_GT (steady, 0.0f);
        // The switch may add at most 10 % to the signal's largest step measured away from it.
        EXPECT_LE (transition, 1.1f * steady);
    }
}

TEST (Timing, ReportedLatencyIgnoresWhetherEnginesAreActive)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    for (int order : { 0, 2 })
    {
        SCOPED_TRACE ("order " + juce::String (order));
        auto instance = loadPlugin (rate, block);
        ASSERT_NE (instance, nullptr);
        setPlain (*instance, "oversample", (float) order);
        pluginhost::prepare (*instance, rate, block);
        // Latency with every engine at its default, before any audio has run.
        const int asleep = instance->getLatencySamples();

        // Engines woken while audio runs, then a host that prepares again.
        for (auto* id : engineMixes)
            setPlain (*instance, id, 100.0f);
        // Half a second of noise, 24000 samples, lets the woken engines run before the host
        // prepares again.
        pluginhost::process (*instance, testsignals::noise (2, (int) rate / 2, 0.5f), block);
        pluginhost::prepare (*instance, rate, block);

        // The later prepare must report the same figure as the first.
        EXPECT_EQ (instance->getLatencySamples(), asleep);
    }
}
