/*
 * Tests the modulation engines (Wobbler delay, Rumbler tremolo, Shaker auto-pan), the
 * MonoSplitCrossover they can run behind, and the frame they share: mix, input and output gains,
 * waking, fading and sleeping. Most tests drive one engine directly. Its parameters are set
 * through prepareWet before prepare, so they hold from the first sample; a value set later glides
 * or fades unless reset is called. The last group runs the engines inside the plug-in at 1x and 4x
 * oversampling. The final test feeds blocks through largestStep to check that the LFO causes no
 * jump when its phase wraps.
 */
#include "engines/ModulationChain.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using testsignals::maxAbsDifference;

// sqrt 0.5 ≈ 0.7071 is the gain both Shaker channels are expected to apply to the left input when
// the pan is centred.
const float centre = std::sqrt (0.5f);

// Sets up an engine fully wet by default, with its mono split off and its rate at 3 Hz.
template <typename Engine>
void prepareWet (Engine& engine, double rate, int block, int channels, float depth, float mixPercent = 100.0f)
{
    // Set before preparing, the values hold from the first sample; set
    // later, they fade or glide there.
    engine.setMixPercent (mixPercent);
    engine.setMonoSplit (false);
    engine.setDepthPercent (depth);
    engine.setRateHz (3.0f);
    engine.prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
}

juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, samples);
    return buffer;
}

// RMS of consecutive windows.
std::vector<float> windowedRms (const juce::AudioBuffer<float>& b, int channel, int start, int window)
{
    std::vector<float> levels;
    // A partial window left at the end is dropped.
    for (int i = start; i + window <= b.getNumSamples(); i += window)
        levels.push_back (b.getRMSLevel (channel, i, window));
    return levels;
}

// The ratio of the quietest window to the loudest: near 1 means a steady level, near 0 means some
// window went almost silent. If the loudest window is silent, the ratio is 1.
float spread (const std::vector<float>& levels)
{
    const auto [lo, hi] = std::minmax_element (levels.begin(), levels.end());
    return *hi > 0.0f ? *lo / *hi : 1.0f;
}
} // namespace

// ---------------------------------------------------------------------------
// The bands sum to an all-pass: whatever the frequency, a channel keeps its
// level, and the side keeps its phase to the mid, so a signal in the left
// channel alone stays there.
TEST (MonoSplitCrossover, EnginesThatChangeNothingLeaveEveryChannelAtItsLevel)
{
    // Frequencies below, at and above the 120 Hz split.
    for (double frequency : { 30.0, 120.0, 500.0, 5000.0 })
    {
        grumvale::MonoSplitCrossover crossover;
        crossover.setCrossoverFrequency (120.0);
        crossover.prepare ({ 48000.0, 9600, 2 });
        crossover.engageAtOnce();
        auto block = testsignals::sine (2, 9600, frequency, 48000.0, 0.5f);
        // Only the left channel carries the tone; the right channel must stay silent after the
        // crossover.
        block.clear (1, 0, 9600);

        for (int pass = 0; pass < 3; ++pass) // let the filters settle
        {
            block = testsignals::sine (2, 9600, frequency, 48000.0, 0.5f);
            block.clear (1, 0, 9600);
            // The engine callback does nothing, so the output is just the bands added back
            // together.
            crossover.process (block, [] (juce::AudioBuffer<float>&, float*) {});
        }

        // The RMS of a 0.5-amplitude sine is about 0.3536.
        const float full = 0.5f / std::sqrt (2.0f);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (block.getRMSLevel (0, 4800, 4800) / full), 0.0f, 0.05f)
            << frequency << " Hz";
        EXPECT_LT (block.getMagnitude (1, 4800, 4800), 1e-4f) << frequency << " Hz";
    }
}

TEST (MonoSplitCrossover, TheEnginesSeeTheHighPassedMidAndLeaveTheRestMono)
{
    for (int channels : { 1, 2 })
    {
        // At 48 kHz, 23.4375 Hz is exactly one period per 2048 samples, the window measured below.
        // It is more than two octaves below the 500 Hz split.
        for (double frequency : { 23.4375, 4000.0 }) // whole periods in the window
        {
            grumvale::MonoSplitCrossover crossover;
            crossover.setCrossoverFrequency (500.0);
            crossover.prepare ({ 48000.0, 4096, (juce::uint32) channels });
            crossover.engageAtOnce();
            auto block = testsignals::sine (channels, 4096, frequency, 48000.0, 0.5f);

            float seen = 0.0f, low = 0.0f;
            for (int pass = 0; pass < 4; ++pass) // let the filter settle
                crossover.process (block,
                                   [&] (juce::AudioBuffer<float>& high, float* lowBand)
                                   {
                    seen = high.getRMSLevel (0, 2048, 2048);
                    // Wraps the low-band pointer in a one-channel AudioBuffer that refers to that
                    // data, so its RMS can be measured.
                    low = juce::AudioBuffer<float> (&lowBand, 1, 4096).getRMSLevel (0, 2048, 2048);
                });

            // Two octaves and more from the split, a fourth-order high-pass
            // lets through less than a thousandth.
            const float full = 0.5f / std::sqrt (2.0f);
            // Below the split, the engines' band must be nearly empty and the low band must carry
            // the whole tone. Above it, only the engines' band is checked.
            if (frequency < 500.0)
            {
                EXPECT_LT (seen, 0.001f * full) << channels << " ch, " << frequency << " Hz";
                EXPECT_NEAR (low, full, 0.01f * full) << channels << " ch, " << frequency << " Hz";
            }
            else
            {
                EXPECT_NEAR (seen, full, 0.02f * full) << channels << " ch, " << frequency << " Hz";
            }
        }
    }
}

TEST (MonoSplitCrossover, ALowMonoToneStaysUnmodulatedOnlyWithTheSplitOn)
{
    for (bool split : { true, false })
    {
        grumvale::WobblerEngine wobbler;
        grumvale::RumblerEngine rumbler;
        grumvale::ShakerEngine shaker;
        grumvale::ModulationChain chain { wobbler, rumbler, shaker };
        chain.setSplitFrequency (500.0);
        // The chain is prepared first; the Rumbler is then set fully wet and prepared again by
        // prepareWet.
        chain.prepare ({ 48000.0, 48000, 2 });
        prepareWet (rumbler, 48000.0, 48000, 2, 100.0f);
        rumbler.setMonoSplit (split);
        // 40 Hz is far below the 500 Hz split.
        auto block = testsignals::sine (2, 48000, 40.0, 48000.0, 0.5f);

        chain.process (block);

        // A 40 Hz period is 1200 samples, so each window holds one whole period. With the split
        // on, the level is expected to stay within 90 percent; with it off, full-depth tremolo
        // must take some window below a tenth.
        const float levelSpread = spread (windowedRms (block, 0, 4800, 1200));
        if (split)
            EXPECT_GT (levelSpread, 0.9f);
        else
            EXPECT_LT (levelSpread, 0.1f);
    }
}

// ---------------------------------------------------------------------------
TEST (ModulationFrame, MixOneIsWetOnlyAndMixHalfIsTheAverage)
{
    const auto input = testsignals::noise (2, 1024, 0.5f);

    grumvale::RumblerEngine wetOnly, half;
    prepareWet (wetOnly, 44100.0, 1024, 2, 80.0f);
    prepareWet (half, 44100.0, 1024, 2, 80.0f, 50.0f);

    auto wet = input, mixed = input;
    wetOnly.process (wet);
    half.process (mixed);

    juce::AudioBuffer<float> average (2, 1024);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            average.setSample (ch, i, 0.5f * (input.getSample (ch, i) + wet.getSample (ch, i)));

    // At mix 50, the output must be exactly half dry plus half wet.
    EXPECT_LE (maxAbsDifference (mixed, average), 1e-6f);
    EXPECT_GT (maxAbsDifference (wet, input), 0.05f) << "the wet path is modulated";
}

TEST (ModulationFrame, InputAndOutputGainsActOnTheWetPathOnly)
{
    grumvale::ShakerEngine shaker;
    prepareWet (shaker, 48000.0, 256, 2, 0.0f, 50.0f);
    shaker.setInputGainDb (-24.0f);
    shaker.setOutputGainDb (6.0f);
    shaker.reset(); // no glide from the old gains

    const auto input = testsignals::noise (2, 256, 0.5f);
    auto block = input;
    shaker.process (block);

    // -24 dB plus 6 dB is -18 dB, about 0.1259.
    const float wetGain = juce::Decibels::decibelsToGain (-24.0f) * juce::Decibels::decibelsToGain (6.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (block.getSample (ch, i),
                         0.5f * input.getSample (ch, i) + 0.5f * wetGain * centre * input.getSample (0, i), 1e-5f);
}

TEST (ModulationFrame, AWokenEngineWaitsOutItsWarmUpFadesInAndFadesOutBeforeSleeping)
{
    constexpr double rate = 44100.0;
    constexpr int piece = 64;
    // At 44.1 kHz the warm-up is 882 samples and the fade is 441.
    const int warmUp = (int) (0.02 * rate), fade = (int) (0.01 * rate);

    // Processes a copy of the signal in 64-sample, one-channel views and returns that copy.
    const auto run = [&] (auto& engine, juce::AudioBuffer<float> signal)
    {
        for (int start = 0; start < signal.getNumSamples(); start += piece)
        {
            juce::AudioBuffer<float> part (signal.getArrayOfWritePointers(), 1, start,
                                           std::min (piece, signal.getNumSamples() - start));
            engine.process (part);
        }
        return signal;
    };

    // One Wobbler heard loud noise before it slept; the other only ever hears the tone.
    grumvale::WobblerEngine woken, fresh;
    prepareWet (woken, rate, piece, 1, 0.0f);
    prepareWet (fresh, rate, piece, 1, 0.0f);
    run (woken, testsignals::noise (1, 4096, 0.9f));
    // Mix 0 starts the fade out, and the engine stays active until it ends.
    woken.setMixPercent (0.0f);
    EXPECT_TRUE (woken.isActive()) << "fading out";
    // After one fade length, the engine must be asleep.
    run (woken, testsignals::noise (1, fade, 0.9f));
    EXPECT_FALSE (woken.isActive());

    const auto tone = testsignals::sine (1, (int) (0.1 * rate), 110.0, rate, 0.5f);
    // Setting the mix again wakes the engine at once.
    woken.setMixPercent (100.0f);
    EXPECT_TRUE (woken.isActive());
    const auto wokenOut = run (woken, tone);
    const auto freshOut = run (fresh, tone);

    const auto head = [] (const juce::AudioBuffer<float>& b, int n) { return testsignals::slice (b, 0, n); };
    const auto tail = [] (const juce::AudioBuffer<float>& b, int from)
    { return testsignals::slice (b, from, b.getNumSamples() - from); };

    EXPECT_EQ (maxAbsDifference (head (wokenOut, warmUp), head (tone, warmUp)), 0.0f) << "dry while warming up";
    // From 882 + 441 = 1323 samples on, the woken engine must match one that never slept, sample
    // for sample.
    EXPECT_EQ (maxAbsDifference (tail (wokenOut, warmUp + fade), tail (freshOut, warmUp + fade)), 0.0f)
        << "then as if it had been awake all along";

    // The largest per-sample change of a 0.5-amplitude 110 Hz sine, about 0.00784. Anything left
    // over from the noise would make steeper steps.
    const float toneSlope = 0.5f * 6.2831855f * 110.0f / (float) rate;
    for (int i = 1; i < warmUp + fade; ++i)
        ASSERT_LT (std::abs (wokenOut.getSample (0, i) - wokenOut.getSample (0, i - 1)), 1.1f * toneSlope)
            << "no trace of the noise it heard before sleeping, at " << i;
}

// ---------------------------------------------------------------------------
TEST (Shaker, DepthZeroCentresTheLeftInputOnBothChannels)
{
    grumvale::ShakerEngine shaker;
    prepareWet (shaker, 48000.0, 512, 2, 0.0f);
    const auto input = testsignals::noise (2, 512, 0.5f);
    auto block = input;
    shaker.process (block);

    for (int i = 0; i < 512; ++i)
    {
        ASSERT_NEAR (block.getSample (0, i), centre * input.getSample (0, i), 1e-4f);
        ASSERT_NEAR (block.getSample (1, i), centre * input.getSample (0, i), 1e-4f);
    }
}

TEST (Shaker, TheRightInputNeverReachesTheWetPath)
{
    grumvale::ShakerEngine shaker;
    prepareWet (shaker, 48000.0, 4096, 2, 100.0f);
    auto block = testsignals::noise (2, 4096, 0.5f);
    // The left input is cleared and the right carries noise. Since the two-argument getMagnitude
    // covers every channel, both outputs must be silent.
    block.clear (0, 0, 4096);
    shaker.process (block);
    EXPECT_EQ (block.getMagnitude (0, 4096), 0.0f);
}

TEST (Shaker, OneHertzCompletesACycleIn48000SamplesAndPansWithConstantPower)
{
    grumvale::ShakerEngine shaker;
    prepareWet (shaker, 48000.0, 12000, 2, 100.0f);
    shaker.setRateHz (1.0f);
    shaker.reset();
    EXPECT_FLOAT_EQ (shaker.getPhaseIncrement(), 6.2831855f / 48000.0f);

    // 12000 samples at 1 Hz and 48 kHz is a quarter cycle, which should leave the phase at π / 2.
    auto block = constant (2, 12000, 1.0f);
    shaker.process (block);
    EXPECT_NEAR (shaker.lfoPhase.load(), 6.2831855f / 4.0f, 1e-3f);
    EXPECT_LT (block.getSample (0, 11999), 0.01f) << "a quarter cycle in, the pan is hard right";
    EXPECT_NEAR (block.getSample (1, 11999), 1.0f, 0.01f);

    for (int quarter = 1; quarter < 4; ++quarter)
    {
        auto more = constant (2, 12000, 1.0f);
        shaker.process (more);
        // For every 997th sample of the remaining three quarters, left squared plus right squared
        // stays at 1.
        for (int i = 0; i < 12000; i += 997)
            ASSERT_NEAR (std::pow (more.getSample (0, i), 2.0f) + std::pow (more.getSample (1, i), 2.0f), 1.0f, 0.01f);
    }
    const float phase = shaker.lfoPhase.load();
    // After 48000 samples the phase should be back near 0, allowing for wrap and float drift in
    // either direction.
    EXPECT_LT (std::min (phase, 6.2831855f - phase), 5e-3f) << "float accumulation over 48000 steps";
}

TEST (Shaker, ComesOutCentredRightAfterResetAndLeavesOneChannelAlone)
{
    grumvale::ShakerEngine shaker;
    prepareWet (shaker, 44100.0, 512, 2, 100.0f);
    auto warm = testsignals::noise (2, 5000, 0.5f);
    shaker.process (warm);
    // reset after 5000 samples must bring the pan back to the centre for the next sample.
    shaker.reset();

    auto block = testsignals::noise (2, 512, 0.5f);
    const auto input = block;
    shaker.process (block);
    EXPECT_NEAR (block.getSample (0, 0), centre * input.getSample (0, 0), 1e-4f);
    EXPECT_NEAR (block.getSample (1, 0), centre * input.getSample (0, 0), 1e-4f);

    grumvale::ShakerEngine mono;
    prepareWet (mono, 44100.0, 512, 1, 100.0f);
    auto monoBlock = testsignals::noise (1, 512, 0.5f);
    const auto monoInput = monoBlock;
    mono.process (monoBlock);
    // A one-channel Shaker must leave its input exactly unchanged.
    EXPECT_EQ (maxAbsDifference (monoBlock, monoInput), 0.0f);
}

// ---------------------------------------------------------------------------
TEST (Rumbler, DepthZeroSilencesTheWetPath)
{
    grumvale::RumblerEngine rumbler;
    prepareWet (rumbler, 44100.0, 512, 2, 0.0f, 30.0f);
    const auto input = testsignals::noise (2, 512, 0.5f);
    auto block = input;
    rumbler.process (block);

    auto expected = input;
    // With a silent wet path, the output is the dry path scaled by 1 - 0.3.
    expected.applyGain (0.7f);
    EXPECT_LE (maxAbsDifference (block, expected), 1e-6f);
}

TEST (Rumbler, GainStartsAtHalfAndPeaksAQuarterCycleLaterOnEveryChannel)
{
    grumvale::RumblerEngine rumbler;
    prepareWet (rumbler, 44100.0, 4410, 2, 100.0f);
    // 10 Hz at 44.1 kHz is a 4410-sample cycle.
    rumbler.setRateHz (10.0f); // a quarter cycle is 1102.5 samples
    rumbler.reset();

    auto block = constant (2, 4410, 1.0f);
    block.applyGain (1, 0, 4410, 0.5f);
    rumbler.process (block);

    // The gain starts at (sin 0 + 1) / 2 = 0.5, rises to 1 at sample 1102, and falls to 0 at about
    // sample 3307, three quarters of a cycle.
    EXPECT_FLOAT_EQ (block.getSample (0, 0), 0.5f);
    EXPECT_NEAR (block.getSample (0, 1102), 1.0f, 1e-3f);
    EXPECT_NEAR (block.getSample (0, 3307), 0.0f, 2e-3f);
    for (int i = 0; i < 4410; i += 101)
        ASSERT_FLOAT_EQ (block.getSample (1, i), 0.5f * block.getSample (0, i));
}

// The rate glides to its new value, and the phase goes on from where it was.
TEST (Rumbler, ARateChangeGlidesOnFromTheCurrentPhase)
{
    grumvale::RumblerEngine rumbler;
    prepareWet (rumbler, 44100.0, 1000, 1, 100.0f);
    auto first = constant (1, 1000, 1.0f);
    rumbler.process (first);
    // The phase reached after 1000 samples at 3 Hz.
    const float phase = rumbler.lfoPhase.load();

    rumbler.setRateHz (20.0f);
    auto second = constant (1, 1000, 1.0f);
    rumbler.process (second);

    // Models the glide of the rate from 3 Hz to 20 Hz over 20 ms (882 samples), adding up the
    // phase step of each sample.
    juce::SmoothedValue<float> rate { 3.0f };
    rate.reset (44100.0, 0.02);
    rate.setTargetValue (20.0f);
    float advance = 0.0f;
    for (int i = 0; i < 1000; ++i)
        advance += rate.getNextValue() * 6.2831855f / 44100.0f;

    // The first sample of the next block uses the gain (sin phase + 1) / 2 from where the last
    // block left off.
    EXPECT_NEAR (second.getSample (0, 0), (juce::dsp::FastMathApproximations::sin (phase) + 1.0f) * 0.5f, 1e-6f);
    EXPECT_NEAR (rumbler.lfoPhase.load(), std::fmod (phase + advance, 6.2831855f), 1e-3f);
}

// ---------------------------------------------------------------------------
TEST (Wobbler, DepthZeroDelaysByTenMillisecondsWithTheFloatDelaysWeight)
{
    grumvale::WobblerEngine wobbler;
    prepareWet (wobbler, 44100.0, 512, 1, 0.0f);

    juce::AudioBuffer<float> impulse (1, 1024);
    impulse.clear();
    impulse.setSample (0, 100, 1.0f);
    auto block = impulse;
    wobbler.process (block);

    // 10 ms at 44.1 kHz is 441.00003 samples in float: nearly all of the
    // impulse lands 441 samples later, a trace one sample after.
    EXPECT_GT (block.getSample (0, 541), 0.9999f);
    // The delay of 441.00003 samples puts just under full weight on sample 541.
    EXPECT_LT (block.getSample (0, 541), 1.0f);
    EXPECT_NEAR (block.getSample (0, 542), 1.0f - block.getSample (0, 541), 1e-6f);
    // Before sample 541, channel 0 carries nothing.
    EXPECT_EQ (block.getMagnitude (0, 0, 541), 0.0f);
}

TEST (Wobbler, FullDepthSweepsBetweenFiveAndFifteenMilliseconds)
{
    grumvale::WobblerEngine wobbler;
    // At 1 Hz, the 48000 samples span one full sweep.
    prepareWet (wobbler, 48000.0, 48000, 1, 100.0f);
    wobbler.setRateHz (1.0f);

    // Linear interpolation reproduces a ramp exactly, so input minus output is the delay.
    juce::AudioBuffer<float> ramp (1, 48000);
    for (int i = 0; i < 48000; ++i)
        ramp.setSample (0, i, (float) i);
    auto block = ramp;
    wobbler.process (block);

    float shortest = 1e9f, longest = 0.0f;
    // Starting at sample 1000 skips the first samples, where the line has not yet filled past the
    // 720-sample maximum.
    for (int i = 1000; i < 48000; ++i)
    {
        const float delay = (float) i - block.getSample (0, i);
        shortest = std::min (shortest, delay);
        longest = std::max (longest, delay);
    }
    // At 48 kHz, 5 ms is 240 samples and 15 ms is 720.
    EXPECT_NEAR (shortest, 240.0f, 2.0f);
    EXPECT_NEAR (longest, 720.0f, 2.0f);
}

TEST (Wobbler, IsSilentForTenMillisecondsAfterResetAndWrapsItsLine)
{
    grumvale::WobblerEngine wobbler;
    prepareWet (wobbler, 44100.0, 512, 2, 100.0f);

    // The line holds the 15 ms the sweep reaches, in a power of two.
    const int length = wobbler.getDelayLength();
    // 15 ms at 44.1 kHz is 661.5 samples, so the line is rounded up to 1024.
    EXPECT_EQ (length, 1024);

    auto block = testsignals::noise (2, 512, 0.5f, 3);
    wobbler.process (block);
    // 10 ms at 44.1 kHz is 441 samples, so the first 441 samples on every channel must be silent,
    // and later ones not.
    EXPECT_EQ (block.getMagnitude (0, 441), 0.0f);
    EXPECT_GT (block.getMagnitude (441, 71), 0.0f);

    // Steps of 10 samples run the write index past the end of the line, so it wraps.
    for (int processed = 512; processed < length + 10; processed += 10)
    {
        auto piece = testsignals::noise (2, 10, 0.5f, processed);
        wobbler.process (piece);
        ASSERT_TRUE (testsignals::allFinite (piece));
    }
    // 53 pieces bring the total to 512 + 530 = 1042 samples, and 1042 mod 1024 = 18.
    EXPECT_EQ (wobbler.getDelayWriteIndex(), (512 + ((length + 10 - 512 + 9) / 10) * 10) % length);

    // reset clears the line, so the next 441 samples are silent again.
    wobbler.reset();
    auto afterReset = testsignals::noise (2, 441, 0.5f, 4);
    wobbler.process (afterReset);
    EXPECT_EQ (afterReset.getMagnitude (0, 441), 0.0f);
}

// ---------------------------------------------------------------------------
TEST (ModulationInThePlugin, EachEngineAloneModulatesAt1xAnd4x)
{
    constexpr double rate = 44100.0;

    // Order 0 runs at the host rate; order 2 runs at four times the rate.
    for (int order : { 0, 2 })
    {
        SCOPED_TRACE ("oversample order " + std::to_string (order));
        const auto tone = testsignals::sine (2, 88200, 1000.0, rate, 0.5f);

        {
            ProcessorHarness harness;
            harness.setPlain ("oversample", (float) order);
            harness.setPlain ("rumblerMix", 100.0f);
            harness.prepare (rate, 512);
            const auto out = harness.run (tone, 512);
            // 441-sample windows (ten 1 kHz periods) from half a second in. Full-depth tremolo
            // must take some window below a tenth of the loudest.
            EXPECT_LT (spread (windowedRms (out, 0, 22050, 441)), 0.1f) << "tremolo reaches silence";
        }
        {
            ProcessorHarness harness;
            harness.setPlain ("oversample", (float) order);
            harness.setPlain ("shakerMix", 100.0f);
            harness.prepare (rate, 512);
            const auto out = harness.run (tone, 512);
            const auto left = windowedRms (out, 0, 22050, 441), right = windowedRms (out, 1, 22050, 441);
            EXPECT_LT (spread (left), 0.2f) << "the left side empties as the pan swings";
            for (size_t w = 0; w < left.size(); ++w)
                ASSERT_NEAR (left[w] * left[w] + right[w] * right[w], 0.125f, 0.01f) << "constant power";
        }
        {
            ProcessorHarness harness;
            harness.setPlain ("oversample", (float) order);
            harness.setPlain ("wobblerMix", 100.0f);
            harness.setPlain ("wobblerDepth", 0.0f);
            harness.setPlain ("wobblerMonoSplit", 0.0f); // the split would turn the tone's phase
            harness.prepare (rate, 512);
            const auto out = harness.run (tone, 512);
            // The plug-in latency plus the Wobbler's 441 samples (10 ms at depth zero).
            const int delay = harness.processor.getLatencySamples() + 441;
            float worst = 0.0f;
            for (int i = 44100; i < 88200; ++i)
                worst = std::max (worst, std::abs (out.getSample (0, i) - tone.getSample (0, i - delay)));
            EXPECT_LT (worst, 0.05f) << "the wet signal is the input 10 ms later";
        }
    }
}

TEST (MonoSplitCrossover, RecoversFromANonFiniteSample)
{
    grumvale::MonoSplitCrossover crossover;
    crossover.setCrossoverFrequency (120.0);
    crossover.prepare ({ 48000.0, 4800, 2 });
    crossover.engageAtOnce();
    auto poisoned = testsignals::sine (2, 4800, 1000.0, 48000.0, 0.5f);
    // An infinite value at sample 100 goes into the filters.
    poisoned.setSample (0, 100, std::numeric_limits<float>::infinity());
    crossover.process (poisoned, [] (juce::AudioBuffer<float>&, float*) {});

    auto next = testsignals::sine (2, 4800, 1000.0, 48000.0, 0.5f);
    crossover.process (next, [] (juce::AudioBuffer<float>&, float*) {});
    EXPECT_TRUE (testsignals::allFinite (next));
    // The next block must be finite again and carry the tone at its full RMS.
    EXPECT_NEAR (next.getRMSLevel (0, 2400, 2400), 0.5f / std::sqrt (2.0f), 0.01f);
}

namespace
{
// The largest sample-to-sample change on channel 0 after the first block.
template <typename Engine>
float largestStep (Engine& engine, const juce::AudioBuffer<float>& input, int block)
{
    auto audio = input;
    float largest = 0.0f;
    // Only whole blocks are processed; any remainder at the end stays unprocessed.
    for (int start = 0; start + block <= audio.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, block);
        engine.process (part);
    }
    // The scan starts at sample 2 * block.
    for (int i = 2 * block; i + 1 < audio.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (audio.getSample (0, i + 1) - audio.getSample (0, i)));
    return largest;
}
} // namespace

TEST (ModulationFrame, TheLfoRunsSmoothlyThroughTheWrapOfItsPhase)
{
    constexpr double rate = 44100.0;
    // At 3 Hz, 88200 samples are six LFO cycles, so the phase wraps six times.
    constexpr int block = 441, samples = 2 * 44100; // six wraps at 3 Hz
    const auto steady = constant (2, samples, 0.5f);
    const auto tone = testsignals::sine (2, samples, 100.0, rate, 0.5f);
    const float toneSlope = 0.5f * juce::MathConstants<float>::twoPi * 100.0f / (float) rate;
    // The largest per-sample change of 0.5 * sin at 3 Hz, about 2.14e-4. A jump when the phase
    // wraps would go far beyond three times this.
    const float lfoSlope = 0.5f * juce::MathConstants<float>::twoPi * 3.0f / (float) rate;

    grumvale::RumblerEngine rumbler;
    prepareWet (rumbler, rate, block, 2, 100.0f);
    EXPECT_LT (largestStep (rumbler, steady, block), 3.0f * lfoSlope) << "tremolo";

    grumvale::ShakerEngine shaker;
    prepareWet (shaker, rate, block, 2, 100.0f);
    EXPECT_LT (largestStep (shaker, steady, block), 3.0f * lfoSlope) << "auto-pan";

    grumvale::WobblerEngine wobbler;
    prepareWet (wobbler, rate, block, 2, 100.0f);
    // The Wobbler is fed a 100 Hz tone, whose largest step is about 0.00712. Its delay sweep may
    // steepen that by up to half.
    EXPECT_LT (largestStep (wobbler, tone, block), 1.5f * toneSlope) << "modulated delay";
}
