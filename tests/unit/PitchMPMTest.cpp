/*
 * Runs the pitch tracker at 11025 Hz over synthetic tones made from weighted harmonics. The tests
 * cover null and silent input, sines from below low E upwards at levels down to 0.001,
 * fundamentals under louder upper harmonics, frames too short for a low note, noise, and repeated
 * calls. Each helper call configures a new tracker, so no result depends on an earlier frame.
 */
#include "dsp/PitchMPM.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// At this rate a 1024-sample frame lasts about 93 ms, about 3.8 periods of 41.2 Hz.
constexpr float rate = 11025.0f;

// Harmonic n has amplitude amplitude * weights[n - 1].
std::vector<float> tone (double frequency, float amplitude, std::vector<float> weights = { 1.0f }, size_t count = 1024)
{
    std::vector<float> samples (count);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // The constant is 2π, so this is the fundamental's phase in radians. Harmonic n+1 takes
        // n+1 times it, so every harmonic starts at phase zero.
        const double phase = 6.283185307179586 * frequency * (double) i / rate;
        double sum = 0.0;
        for (size_t n = 0; n < weights.size(); ++n)
            sum += weights[n] * std::sin ((double) (n + 1) * phase);
        samples[i] = amplitude * (float) sum;
    }
    return samples;
}

grumvale::PitchMPM::Estimate estimateOf (const std::vector<float>& samples)
{
    grumvale::PitchMPM tracker;
    tracker.setBufferSize (1024);
    tracker.setSampleRate (rate);
    return tracker.getPitch (samples.data(), samples.size());
}

float pitchOf (const std::vector<float>& samples) { return estimateOf (samples).frequency; }
} // namespace

TEST (PitchMPM, NullAndSilenceGiveNoPitch)
{
    grumvale::PitchMPM tracker;
    tracker.setBufferSize (1024);
    tracker.setSampleRate (rate);
    // Null input gives 0, while silence below gives -1 with zero clarity, so a caller can tell the
    // two apart.
    EXPECT_EQ (tracker.getPitch (nullptr, 1024).frequency, 0.0f);

    const auto silence = estimateOf (std::vector<float> (1024, 0.0f));
    EXPECT_EQ (silence.frequency, -1.0f);
    EXPECT_EQ (silence.clarity, 0.0f);
}

TEST (PitchMPM, FindsSinesFromBelowLowEUpwardsAtAnyLevel)
{
    struct Case
    {
        double frequency;
        float amplitude;
    };
    const Case cases[] = { { 38.5, 0.5f },  { 41.2, 0.01f },  { 55.0, 1.0f },  { 82.41, 0.001f },
                           { 220.0, 0.5f }, { 300.0, 0.02f }, { 1000.0, 0.1f } };

    for (const auto& c : cases)
    {
        const auto estimate = estimateOf (tone (c.frequency, c.amplitude));
        EXPECT_NEAR (estimate.frequency, c.frequency, c.frequency * 0.002) << c.frequency << " Hz at " << c.amplitude;
        EXPECT_GT (estimate.clarity, 0.95f) << c.frequency << " Hz at " << c.amplitude;
    }

    // 30 Hz lies below the lowest case found (38.5 Hz) and is reported like silence, as -1.
    EXPECT_EQ (pitchOf (tone (30.0, 0.5f)), -1.0f) << "below the lowest pitch";
}

TEST (PitchMPM, TakesTheFundamentalOverStrongOrDominantUpperHarmonics)
{
    EXPECT_NEAR (pitchOf (tone (110.0, 0.3f, { 1.0f, 3.0f })), 110.0f, 0.5f);
    EXPECT_NEAR (pitchOf (tone (150.0, 0.3f, { 1.0f, 4.0f })), 150.0f, 0.5f);
    EXPECT_NEAR (pitchOf (tone (43.65, 0.3f, { 0.1f, 1.0f, 0.6f, 0.4f, 0.3f })), 43.65f, 0.2f) << "weak fundamental";
}

// A frame shorter than 2.5 periods of a low note must not report one of its
// harmonics as the pitch.
TEST (PitchMPM, AShortFrameOfALowNoteGivesNoPitchRatherThanAHarmonic)
{
    const std::vector<float> rich { 1.0f, 0.8f, 0.9f, 0.5f };
    // 400 samples hold about 1.5 periods of 41.2 Hz and 700 hold about 2.6, either side of the
    // 2.5-period limit.
    EXPECT_EQ (pitchOf (tone (41.2, 0.5f, rich, 400)), -1.0f);
    EXPECT_NEAR (pitchOf (tone (41.2, 0.5f, rich, 700)), 41.2f, 0.2f);
}

TEST (PitchMPM, NoiseHasLowClarity)
{
    // The fixed seed makes the noise, and so the clarity, the same on every run.
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> noise (1024);
    for (auto& sample : noise)
        sample = uniform (generator);

    EXPECT_LT (estimateOf (noise).clarity, 0.5f);
}

TEST (PitchMPM, SteadyCallsAllocateNothingAndRepeat)
{
    grumvale::PitchMPM tracker;
    tracker.setBufferSize (1024);
    tracker.setSampleRate (rate);
    const auto samples = tone (330.0, 0.5f);
    // The first call is made before counting starts, so only the second, steady call is counted.
    const float first = tracker.getPitch (samples.data(), samples.size()).frequency;

    AllocationCounter counter;
    EXPECT_EQ (tracker.getPitch (samples.data(), samples.size()).frequency, first) << "no memory between calls";
    // Without allocation counting, only the repeat and tuning checks run.
    if (AllocationCounter::available())
    {
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_NEAR (first, 330.0f, 0.5f);
}
