#include "dsp/PitchMPM.h"

#include <algorithm>
#include <limits>

namespace grumvale
{

PitchMPM::PitchMPM()
{
    setBufferSize (4096);
}

void PitchMPM::setBufferSize (size_t newBufferSize)
{
    if (newBufferSize == bufferSize)
        return;

    bufferSize = newBufferSize;
    fftSize = 2 * bufferSize;
    frame.assign (fftSize, 0.0f);
    real.assign (fftSize, 0.0f);
    imag.assign (fftSize, 0.0f);
    autocorrelation.assign (fftSize, 0.0f);
    maxima.reserve (fftSize);
    estimates.reserve (fftSize);
    fft.init (fftSize);
}

// a[tau] = sum x[n] x[n + tau] for tau < B: zero padding to 2B makes the
// circular correlation of the spectrum's power linear.
void PitchMPM::autocorrelate (const float* samples)
{
    std::copy (samples, samples + bufferSize, frame.begin());
    std::fill (frame.begin() + (std::ptrdiff_t) bufferSize, frame.end(), 0.0f);

    fft.init (fftSize);
    fft.fft (frame.data(), real.data(), imag.data());

    for (size_t k = 0; k < fftSize; ++k)
    {
        real[k] = real[k] * real[k] + imag[k] * imag[k];
        imag[k] = 0.0f;
    }

    fft.ifft (autocorrelation.data(), real.data(), imag.data());
}

// At most one position per positive stretch of the autocorrelation, in
// increasing order of lag, after skipping the main lobe around lag 0.
void PitchMPM::pickMaxima()
{
    const auto& a = autocorrelation;
    const int last = (int) fftSize - 1;
    maxima.clear();

    int pos = 0;
    while (pos < last / 3 && a[(size_t) pos] > 0.0f)
        ++pos;
    while (pos < last && a[(size_t) pos] <= 0.0f)
        ++pos;
    if (pos == 0)
        pos = 1;

    int current = 0;
    while (pos < last)
    {
        const float here = a[(size_t) pos];
        if (here > a[(size_t) pos - 1] && here >= a[(size_t) pos + 1])
            if (current == 0 || here > a[(size_t) current])
                current = pos;

        ++pos;

        if (pos < last && a[(size_t) pos] <= 0.0f)
        {
            if (current > 0)
            {
                maxima.push_back (current);
                current = 0;
            }
            while (pos < last && a[(size_t) pos] <= 0.0f)
                ++pos;
        }
    }

    if (current > 0)
        maxima.push_back (current);
}

float PitchMPM::getPitch (const float* samples)
{
    if (samples == nullptr)
        return 0.0f;

    autocorrelate (samples);
    pickMaxima();

    const auto& a = autocorrelation;
    float highest = std::numeric_limits<float>::lowest();
    estimates.clear();

    for (int t : maxima)
    {
        const float value = a[(size_t) t];
        highest = std::max (highest, value);

        if (value > smallCutoff)
        {
            const float previous = a[(size_t) t - 1], next = a[(size_t) t + 1];
            const float den = next + previous - 2.0f * value;
            const float delta = previous - next;

            const Estimate estimate = den == 0.0f ? Estimate { (float) t, value }
                                                  : Estimate { (float) t + delta / (2.0f * den),
                                                               value - delta * delta / (8.0f * den) };
            estimates.push_back (estimate);
            highest = std::max (highest, estimate.value);
        }
    }

    if (estimates.empty())
        return -1.0f;

    const auto threshold = (float) ((double) highest * cutoffRatio);
    const auto chosen = std::find_if (estimates.begin(), estimates.end(),
                                      [threshold] (const Estimate& e) { return e.value >= threshold; });
    const float pitch = sampleRate / chosen->period;
    return pitch > lowerPitchLimit ? pitch : -1.0f;
}

} // namespace grumvale
