#pragma once

#include "dsp/AudioFFT.h"

#include <cstddef>
#include <vector>

namespace grumvale
{

// McLeod Pitch Method on raw (unnormalised) autocorrelation: the highest
// maximum of each positive stretch, refined by a parabola; the first one that
// reaches 0.93 of the strongest gives the period.
class PitchMPM
{
public:
    PitchMPM();

    // Sizes every work array, so that getPitch allocates nothing.
    void setBufferSize (size_t newBufferSize);
    void setSampleRate (float hz) noexcept { sampleRate = hz; }

    // Hz of B samples; -1 when no pitch is found, 0 for a null pointer.
    float getPitch (const float* samples);

    size_t getBufferSize() const noexcept { return bufferSize; }

private:
    struct Estimate
    {
        float period;
        float value;
    };

    void autocorrelate (const float* samples);
    void pickMaxima();

    static constexpr float smallCutoff = 0.5f;
    static constexpr double cutoffRatio = 0.93;
    static constexpr float lowerPitchLimit = 80.0f;

    audiofft::AudioFFT fft;
    size_t bufferSize = 0;
    size_t fftSize = 0;
    float sampleRate = 44100.0f;

    std::vector<float> frame, real, imag, autocorrelation;
    std::vector<int> maxima;
    std::vector<Estimate> estimates;
};

} // namespace grumvale
