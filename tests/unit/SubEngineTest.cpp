/*
 * Tests grumvale::SubEngine on its own through SubFixture, and once inside the plug-in through
 * ProcessorHarness. SubFixture applies mix, glide, waveform and follow before calling prepare. Its
 * feed method synthesises a sine, runs it through the engine block by block in place, and returns
 * the same buffer, which now holds the voice. Because the fixture's phase and the engine's state
 * both carry over between feeds, a test can string short feeds together (silence, a new note, a
 * glide) and read the engine's getters between them. Output levels are measured on channel 0 with
 * analysis::amplitudeAt.
 */
#include "engines/SubEngine.h"
#include "support/AllocationCounter.h"
#include "support/Analysis.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;
// 441 samples is 10 ms at 44.1 kHz.
constexpr int block = 441;

// A voice at a constant level unless told to follow.
struct SubFixture
{
    // The defaults are a 5 ms glide, waveform 0 and a follow of 0, so the voice plays at full
    // scale unless a test asks for following.
    explicit SubFixture (float glideMs = 5.0f, int waveform = 0, float followPercent = 0.0f)
    {
        engine.setMixPercent (100.0f);
        engine.setGlideMs (glideMs);
        engine.setWaveform (waveform);
        engine.setFollowPercent (followPercent);
        // The spec carries the sample rate, `block` as the largest block size, and two channels.
        engine.prepare ({ rate, (juce::uint32) block, 2 });
    }

    // Feeds `seconds` of a sine (or silence) and returns the voice it made.
    // The sine's phase runs on from one call to the next.
    juce::AudioBuffer<float> feed (double frequency, float amplitude, double seconds)
    {
        const int total = (int) (seconds * rate);
        juce::AudioBuffer<float> signal (2, total);
        for (int i = 0; i < total; ++i)
        {
            // The phase advances before the first sample, so a feed starts one step past where the
            // last one ended. fmod keeps the phase under 2π over long runs, and the sine stays
            // continuous across calls.
            phase = std::fmod (phase + 6.283185307179586 * frequency / rate, 6.283185307179586);
            for (int ch = 0; ch < 2; ++ch)
                signal.setSample (ch, i, amplitude * (float) std::sin (phase));
        }
        // The last piece may be shorter than a block. For example, a 0.001 s feed is 44 samples,
        // which makes one piece of 44.
        for (int start = 0; start < total; start += block)
        {
            const int length = std::min (block, total - start);
            // This buffer refers to `signal`'s samples from `start` onward rather than copying
            // them, so `process` writes the voice straight into `signal`.
            juce::AudioBuffer<float> piece (signal.getArrayOfWritePointers(), 2, start, length);
            engine.process (piece);
        }
        return signal;
    }

    grumvale::SubEngine engine;
    double phase = 0.0;
};

// Measures channel 0 only.
double amplitudeAt (const juce::AudioBuffer<float>& b, int start, int count, double frequency)
{
    return analysis::amplitudeAt (b.getReadPointer (0, start), count, frequency, rate);
}

// Returns the largest jump between neighbouring samples on channel 0. A `count` of 1 or less gives
// 0.
float maxStep (const juce::AudioBuffer<float>& b, int start, int count)
{
    float step = 0.0f;
    for (int i = start + 1; i < start + count; ++i)
        step = std::max (step, std::abs (b.getSample (0, i) - b.getSample (0, i - 1)));
    return step;
}
} // namespace

TEST (SubEngine, FoldsTheDetectedNoteIntoTheLowestOctave)
{
    struct Case
    {
        double input;
        float voice;
    };
    // Each input is divided by 2 until it lands in the lowest octave. For example, 146.83 / 4 =
    // 36.71 and 65.4 / 2 = 32.70, while 41.2 and 38.89 come out unchanged.
    const Case cases[] = { { 110.0, 55.0f }, { 98.0, 49.0f },  { 146.83, 36.71f },
                           { 65.4, 32.70f }, { 41.2, 41.20f }, { 38.89, 38.89f } };

    for (const auto& c : cases)
    {
        SubFixture sub;
        const auto out = sub.feed (c.input, 0.5f, 0.6);

        EXPECT_NEAR (sub.engine.getVoiceFrequency(), c.voice, 0.01f) << c.input;
        EXPECT_EQ (sub.engine.getVoiceAmplitude(), 1.0f) << c.input;
        // The input is 0.5, but with follow at 0 the voice's fundamental should measure at full
        // scale, 1.0.
        EXPECT_NEAR (amplitudeAt (out, (int) (0.4 * rate), (int) (0.2 * rate), c.voice), 1.0, 0.05) << c.input;
        EXPECT_NEAR (out.getSample (1, 20000), out.getSample (0, 20000), 0.0f) << "every channel the same";
    }
}

TEST (SubEngine, TheGateOpensForQuietNotesKeepsNearSilenceSilentAndFadesAVoiceOverTheGlide)
{
    SubFixture nearSilence;
    // 0.002 is about -54 dBFS; 0.01 further down is about -40 dBFS.
    const auto hum = nearSilence.feed (110.0, 0.002f, 0.5);
    EXPECT_EQ (hum.getMagnitude (0, hum.getNumSamples()), 0.0f) << "-54 dBFS";

    SubFixture quiet;
    quiet.feed (110.0, 0.01f, 0.5);
    EXPECT_EQ (quiet.engine.getVoiceAmplitude(), 1.0f) << "-40 dBFS";

    SubFixture sub (100.0f);
    sub.feed (110.0, 0.5f, 0.6);
    ASSERT_EQ (sub.engine.getVoiceAmplitude(), 1.0f);

    // Silence: once the gate closes the voice fades over the 100 ms glide.
    double silent = 0.0;
    // Feeds silence 1 ms at a time until the gate drops the amplitude target, giving up after 0.3
    // s.
    while (sub.engine.getAmplitudeTarget() > 0.0f && silent < 0.3)
    {
        sub.feed (110.0, 0.0f, 0.001);
        silent += 0.001;
    }
    EXPECT_LT (silent, 0.15) << "the gate closes soon after the note";
    EXPECT_GT (sub.engine.getVoiceAmplitude(), 0.9f);
    // Roughly halfway through the 100 ms fade, the amplitude must be between 0.3 and 0.7. After
    // another 60 ms, which totals past 100 ms, it must be 0.
    sub.feed (110.0, 0.0f, 0.05);
    EXPECT_GT (sub.engine.getVoiceAmplitude(), 0.3f);
    EXPECT_LT (sub.engine.getVoiceAmplitude(), 0.7f);
    sub.feed (110.0, 0.0f, 0.06);
    EXPECT_EQ (sub.engine.getVoiceAmplitude(), 0.0f);
}

// The voice moves once, straight to the new note, and takes the glide to get there.
TEST (SubEngine, AStepToANewNoteGlidesStraightToItWithoutPassingNotesInBetween)
{
    SubFixture sub (200.0f);
    sub.feed (110.0, 0.5f, 0.6);
    ASSERT_NEAR (sub.engine.getFrequencyTarget(), 55.0f, 0.01f);

    std::vector<float> targets;
    int changedAt = -1, arrivedAt = -1;
    for (int ms = 0; ms < 500; ++ms)
    {
        // 164.81 Hz is E3. It folds twice to 41.20 Hz.
        sub.feed (164.81, 0.5f, 0.001);
        const float target = sub.engine.getFrequencyTarget();
        // Each distinct target is recorded. Exactly two entries means the target jumped from 55 to
        // 41.20 with no note in between.
        if (targets.empty() || targets.back() != target)
            targets.push_back (target);
        if (changedAt < 0 && target != 55.0f)
            changedAt = ms;
        if (arrivedAt < 0 && std::abs (sub.engine.getVoiceFrequency() - target) < 0.01f && changedAt >= 0)
            arrivedAt = ms;
        EXPECT_EQ (sub.engine.getAmplitudeTarget(), 1.0f) << "the voice holds through the step, at " << ms << " ms";
    }

    ASSERT_EQ (targets.size(), 2u);
    EXPECT_NEAR (targets[1], 41.20f, 0.01f) << "E3 folds to E1";
    EXPECT_LT (changedAt, 80) << "ms after the step";
    // The voice should take the full 200 ms glide to reach the new target.
    EXPECT_NEAR (arrivedAt - changedAt, 200, 2) << "ms of glide";
}

TEST (SubEngine, RampLengthsFollowTheGlideTime)
{
    // 5 ms × 44100 = 220.5, which truncates to 220. 200 ms gives 8820.
    EXPECT_EQ (SubFixture (5.0f).engine.getRampLength(), 220);
    EXPECT_EQ (SubFixture (200.0f).engine.getRampLength(), 8820);
}

TEST (SubEngine, MixScalesTheOutputButNotTheScope)
{
    SubFixture sub;
    // Mix is changed after prepare. The output should halve, while the scope should still peak
    // near 1.
    sub.engine.setMixPercent (50.0f);
    const auto out = sub.feed (110.0, 0.5f, 0.6);

    EXPECT_NEAR (amplitudeAt (out, (int) (0.4 * rate), (int) (0.2 * rate), 55.0), 0.5, 0.03);
    std::vector<float> scope (4096);
    sub.engine.copyScope (scope.data(), 4096);
    EXPECT_NEAR (*std::max_element (scope.begin(), scope.end()), 1.0f, 0.01f);

    sub.engine.reset();
    // The buffer is pre-filled with 1, so a copy that left it untouched would fail the zero check.
    std::vector<float> afterReset (64, 1.0f);
    sub.engine.copyScope (afterReset.data(), 64);
    EXPECT_EQ (*std::max_element (afterReset.begin(), afterReset.end()), 0.0f);
}

TEST (SubEngine, TheTrackerSeesTheLatestSamplesInTimeOrder)
{
    SubFixture sub;
    // 200 Hz decimated to 11025 Hz moves at most 0.114 of the peak per sample;
    // a frame stitched out of order would jump.
    for (int check = 0; check < 5; ++check)
    {
        // 4410 samples plus multiples of 604 leave each check ending at a different point within a
        // block.
        sub.feed (200.0, 0.5f, 0.1 + 0.0137 * check);
        const auto& frame = sub.engine.getLastAnalysisFrame();
        float peak = 0.0f, step = 0.0f;
        for (size_t i = 1; i < frame.size(); ++i)
        {
            peak = std::max (peak, std::abs (frame[i]));
            step = std::max (step, std::abs (frame[i] - frame[i - 1]));
        }
        ASSERT_GT (peak, 0.3f);
        // 0.13 leaves a margin over the 0.114 largest per-sample move of a clean decimated sine.
        EXPECT_LT (step, 0.13f * peak) << "check " << check;
    }
}

TEST (SubEngine, AGlideChangeShapesTheNextRampWithoutMovingThePlayingVoice)
{
    SubFixture sub (5.0f);
    sub.feed (110.0, 0.5f, 0.6);
    ASSERT_NEAR (sub.engine.getVoiceFrequency(), 55.0f, 0.01f);

    // The new glide sets the ramp length at once, but the voice already playing at 55 Hz must not
    // move.
    sub.engine.setGlideMs (200.0f);
    EXPECT_EQ (sub.engine.getRampLength(), 8820);
    EXPECT_NEAR (sub.engine.getVoiceFrequency(), 55.0f, 0.01f);
    EXPECT_EQ (sub.engine.getVoiceAmplitude(), 1.0f);

    // 110 Hz to 123.47 Hz (B2) is two semitones: accepted, and the voice glides
    // from 55 to 61.74 Hz over 200 ms.
    sub.feed (123.47, 0.5f, 0.1);
    // About 100 ms into a 200 ms glide, after detection delay, the voice should sit strictly
    // between the two notes.
    const float midway = sub.engine.getVoiceFrequency();
    EXPECT_GT (midway, 55.5f);
    EXPECT_LT (midway, 61.0f);
    sub.feed (123.47, 0.5f, 0.3);
    EXPECT_NEAR (sub.engine.getVoiceFrequency(), 61.74f, 0.01f);
}

TEST (SubEngine, TheInputGainMovesTheGate)
{
    struct Case
    {
        float inputDb, amplitude;
        bool voice;
    };
    // The gate opens at -52 dBFS and closes at -58 dBFS after the trim.
    const Case cases[] = {
        { 0.0f, 0.002f, false }, { 12.0f, 0.002f, true }, { -24.0f, 0.02f, false }, { 0.0f, 0.02f, true }
    };

    for (const auto& c : cases)
    {
        SubFixture sub;
        sub.engine.setInputGainDb (c.inputDb);
        sub.feed (110.0, c.amplitude, 0.6);
        EXPECT_EQ (sub.engine.getVoiceAmplitude() > 0.0f, c.voice) << c.inputDb << " dB, amplitude " << c.amplitude;
    }
}

TEST (SubEngine, EachWaveformKeepsItsFundamentalItsPeakAndItsBand)
{
    for (int shape = 0; shape < grumvale::SubVoiceShapes::numShapes; ++shape)
    {
        SubFixture sub (5.0f, shape);
        const auto out = sub.feed (110.0, 0.5f, 1.0);
        const int start = (int) (0.5 * rate), count = (int) (0.4 * rate);

        const double fundamental = amplitudeAt (out, start, count, 55.0);
        EXPECT_GT (fundamental, 0.5) << "shape " << shape;
        for (int harmonic = 2; harmonic <= 6; ++harmonic)
            EXPECT_LT (amplitudeAt (out, start, count, 55.0 * harmonic), fundamental) << "shape " << shape;
        // 55 × 40 = 2200 Hz must sit 60 dB below the fundamental.
        EXPECT_LT (amplitudeAt (out, start, count, 55.0 * 40), fundamental * 1e-3)
            << "shape " << shape << " at 2.2 kHz";
        // The peak stays at or under full scale within float rounding, yet above 0.9.
        EXPECT_LE (out.getMagnitude (0, start, count), 1.0f + 1e-6f) << "shape " << shape;
        EXPECT_GT (out.getMagnitude (0, start, count), 0.9f) << "shape " << shape;
    }
}

TEST (SubEngine, TheSineIsPureAndSwitchingWaveformsDoesNotClick)
{
    SubFixture sub (5.0f, 0);
    const auto steady = sub.feed (110.0, 0.5f, 1.0);
    const int start = (int) (0.5 * rate), count = (int) (0.4 * rate);
    // A pure sine leaves its second (110 Hz) and third (165 Hz) harmonics under 1e-4.
    EXPECT_LT (amplitudeAt (steady, start, count, 110.0), 1e-4);
    EXPECT_LT (amplitudeAt (steady, start, count, 165.0), 1e-4);

    float worstSteadyStep = maxStep (steady, start, count);
    // Each switch happens at the start of a 0.2 s feed. The first 2000 samples, which hold the
    // switch, may jump no more than 1.2 times the worst steady step seen so far.
    for (int shape : { 4, 1, 3, 2, 0 })
    {
        sub.engine.setWaveform (shape);
        const auto out = sub.feed (110.0, 0.5f, 0.2);
        const float steadyStep = maxStep (out, 2000, 6000);
        worstSteadyStep = std::max (worstSteadyStep, steadyStep);
        EXPECT_LT (maxStep (out, 0, 2000), 1.2f * worstSteadyStep) << "switch to shape " << shape;
    }
}

TEST (SubEngine, SteadyBlocksAllocateNothing)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "allocation counting needs the plain allocator";
    SubFixture sub;
    // This warm-up runs before the counter exists, so only the 100 steady blocks below are
    // counted.
    sub.feed (110.0, 0.5f, 0.1);

    auto input = testsignals::sine (2, block, 110.0, rate, 0.5f);
    AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        sub.engine.process (input);
    EXPECT_EQ (counter.count(), 0u);
}

// By default the voice follows: the input's 0.5 comes out at 0.5 before the output gain.
TEST (SubEngineInThePlugin, ABassNoteBringsTheFoldedVoiceAndSoloLeavesOnlyIt)
{
    for (int order : { 0, 2 })
    {
        ProcessorHarness harness;
        harness.setPlain ("oversample", (float) order);
        harness.setPlain ("subEngineMix", 100.0f);
        harness.setPlain ("subEngineOut", -6.0f);
        harness.setPlain ("subEngineSolo", 1.0f);
        harness.prepare (rate, 512);

        const auto out = harness.run (testsignals::sine (2, 44100, 110.0, rate, 0.5f), 512);
        // The window runs from 0.5 s for 0.4 s, after the voice has settled.
        const int start = 22050, count = 17640;
        const double voice = amplitudeAt (out, start, count, 55.0);
        // The expected level is 0.5 × 10^(-6/20), about 0.251.
        EXPECT_NEAR (voice, 0.5 * juce::Decibels::decibelsToGain (-6.0), 0.02) << "order " << order;
        EXPECT_LT (amplitudeAt (out, start, count, 110.0), 0.01) << "the solo leaves the input out, order " << order;
    }
}

TEST (SubEngine, ANonFiniteSampleDoesNotShutTheGateForGood)
{
    SubFixture sub;
    juce::AudioBuffer<float> poisoned (2, block);
    poisoned.clear();
    // One NaN on channel 0 among silent samples.
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    sub.engine.process (poisoned);

    // A normal note afterwards must still bring the folded voice at full amplitude.
    sub.feed (110.0, 0.5f, 0.6);
    EXPECT_NEAR (sub.engine.getVoiceFrequency(), 55.0f, 0.01f);
    EXPECT_EQ (sub.engine.getVoiceAmplitude(), 1.0f);
}
