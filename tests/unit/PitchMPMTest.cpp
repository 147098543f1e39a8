#include "dsp/PitchMPM.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float rate = 11025.0f;

std::vector<float> tone (double frequency, float amplitude, float secondHarmonic = 0.0f)
{
    std::vector<float> samples (1024);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double phase = 6.283185307179586 * frequency * (double) i / rate;
        samples[i] = amplitude * (float) (std::sin (phase) + secondHarmonic * std::sin (2.0 * phase));
    }
    return samples;
}

float pitchOf (const std::vector<float>& samples)
{
    grumvale::PitchMPM tracker;
    tracker.setBufferSize (1024);
    tracker.setSampleRate (rate);
    return tracker.getPitch (samples.data());
}
} // namespace

TEST (PitchMPM, NullSilenceAndSinesAsTheMethodPromises)
{
    grumvale::PitchMPM tracker;
    tracker.setBufferSize (1024);
    tracker.setSampleRate (rate);
    EXPECT_EQ (tracker.getPitch (nullptr), 0.0f);

    EXPECT_EQ (pitchOf (std::vector<float> (1024, 0.0f)), -1.0f);
    EXPECT_NEAR (pitchOf (tone (220.0, 0.5f)), 220.06f, 0.05f);
    EXPECT_EQ (pitchOf (tone (60.0, 0.5f)), -1.0f) << "not above the 80 Hz limit";
    EXPECT_EQ (pitchOf (tone (300.0, 0.02f)), -1.0f) << "raw autocorrelation under the small cutoff";
}

TEST (PitchMPM, AStrongSecondHarmonicStillGivesTheFundamental)
{
    EXPECT_NEAR (pitchOf (tone (110.0, 0.3f, 0.9f)), 110.0f, 0.5f);
    EXPECT_NEAR (pitchOf (tone (150.0, 0.3f, 1.2f)), 150.0f, 0.5f);
}

TEST (PitchMPM, SteadyCallsAllocateNothingAndRepeat)
{
    grumvale::PitchMPM tracker;
    tracker.setBufferSize (1024);
    tracker.setSampleRate (rate);
    const auto samples = tone (330.0, 0.5f);
    const float first = tracker.getPitch (samples.data());

    AllocationCounter counter;
    EXPECT_EQ (tracker.getPitch (samples.data()), first) << "no memory between calls";
    if (AllocationCounter::available())
    {
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_NEAR (first, 330.0f, 0.5f);
}
