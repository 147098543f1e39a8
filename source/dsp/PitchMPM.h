#pragma once

#include "dsp/AudioFFT.h"

#include <cstddef>
#include <vector>

namespace grumvale
{

// McLeod Pitch Method: the normalised square difference function (NSDF) of a
// frame, the highest maximum of each positive stretch refined by a parabola,
// and the first one that reaches 0.93 of the strongest as the period. The
// NSDF lies in [-1, 1] whatever the level, so its value at the period (the
// clarity) says how periodic the frame is, not how loud.
class PitchMPM
{
public:
    struct Estimate
    {
        float frequency; // Hz; -1 when no pitch is found, 0 for a null pointer
        float clarity;   // NSDF at the chosen period, 0 when there is none
    };

    static constexpr float lowestPitch = 38.0f;

    PitchMPM();

    // Sizes every work array, so that getPitch allocates nothing.
    void setBufferSize (size_t newBufferSize);
    void setSampleRate (float hz) noexcept { sampleRate = hz; }

    // The pitch of `count` samples (at most the buffer size). Only periods
    // that fit twice into the frame are considered, so a short frame cannot
    // mistake a glimpse of a low note for a higher one.
    Estimate getPitch (const float* samples, size_t count);

    size_t getBufferSize() const noexcept { return bufferSize; }

private:
    struct Peak
    {
        float period;
        float value;
    };

    void autocorrelate (const float* samples, size_t count);
    void normalise (const float* samples, size_t count, int maxLag);
    void pickMaxima (int maxLag);

    static constexpr float smallCutoff = 0.5f;
    static constexpr double cutoffRatio = 0.93;
    static constexpr float periodsPerFrame = 2.0f;

    audiofft::AudioFFT fft;
    size_t bufferSize = 0;
    size_t fftSize = 0;
    float sampleRate = 44100.0f;

    std::vector<float> frame, real, imag, autocorrelation, nsdf;
    std::vector<int> maxima;
    std::vector<Peak> peaks;
};

} // namespace grumvale
