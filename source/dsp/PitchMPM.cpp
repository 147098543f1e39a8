/*
 * Estimates a frame's pitch with the McLeod method: getPitch caps the sample count and the largest
 * lag, then runs autocorrelate, normalise and pickMaxima in that order, each filling a work array
 * (autocorrelation, nsdf, maxima) that the next step reads. It then refines each maximum above 0.5
 * with a parabola into peaks and takes the first peak within 0.93 of the strongest. Every array is
 * sized by setBufferSize, so getPitch must never see a count or lag beyond that size.
 */
#include "dsp/PitchMPM.h"

#include <algorithm>
#include <limits>

namespace grumvale
{

// Sizes everything for 4096 samples, so getPitch works before any other size is set.
PitchMPM::PitchMPM() { setBufferSize (4096); }

void PitchMPM::setBufferSize (size_t newBufferSize)
{
    // An unchanged size keeps the arrays and the transform as they are.
    if (newBufferSize == bufferSize)
        return;

    bufferSize = newBufferSize;
    fftSize = 2 * bufferSize;
    frame.assign (fftSize, 0.0f);
    real.assign (fftSize, 0.0f);
    imag.assign (fftSize, 0.0f);
    autocorrelation.assign (fftSize, 0.0f);
    // The NSDF needs only bufferSize entries, because maxLag is at most bufferSize - 2 and
    // normalise writes up to maxLag + 1.
    nsdf.assign (bufferSize, 0.0f);
    // Each maximum is a distinct lag below maxLag, so fewer than bufferSize are ever pushed and
    // getPitch does not reallocate.
    maxima.reserve (bufferSize);
    peaks.reserve (bufferSize);
    fft.init (fftSize);
}

// r[tau] = sum x[n] x[n + tau]: zero padding to twice the buffer makes the
// circular correlation of the spectrum's power linear.
void PitchMPM::autocorrelate (const float* samples, size_t count)
{
    std::copy (samples, samples + count, frame.begin());
    // Clears the tail, since a shorter frame would otherwise correlate against samples left over
    // from an earlier call.
    std::fill (frame.begin() + (std::ptrdiff_t) count, frame.end(), 0.0f);

    fft.init (fftSize);
    fft.fft (frame.data(), real.data(), imag.data());

    for (size_t k = 0; k < fftSize; ++k)
    {
        // The power spectrum is the transform of the autocorrelation; zeroing the imaginary part
        // leaves it real for the inverse.
        real[k] = real[k] * real[k] + imag[k] * imag[k];
        imag[k] = 0.0f;
    }

    fft.ifft (autocorrelation.data(), real.data(), imag.data());
}

// n[tau] = 2 r[tau] / m[tau], where m[tau] sums the squares of the two
// overlapping stretches; m shrinks by the two samples that leave the overlap
// at each lag.
void PitchMPM::normalise (const float* samples, size_t count, int maxLag)
{
    // At lag 0, m is twice the energy, so n[0] = 2 r[0] / m = 1 for any frame that is not silent.
    double m = 0.0;
    for (size_t n = 0; n < count; ++n)
        m += 2.0 * (double) samples[n] * samples[n];

    for (int tau = 0; tau <= maxLag + 1; ++tau)
    {
        if (tau > 0)
        {
            // At lag tau the overlap loses x[tau - 1] from the later stretch and x[count - tau]
            // from the earlier one; with count 8 and tau 1, x[0] and x[7] go.
            const double leaving = samples[tau - 1], leavingEnd = samples[count - (size_t) tau];
            m -= leaving * leaving + leavingEnd * leavingEnd;
        }
        nsdf[(size_t) tau] = m > 0.0 ? (float) (2.0 * autocorrelation[(size_t) tau] / m) : 0.0f;
    }
}

// At most one position per positive stretch of the NSDF, in increasing order
// of lag, after skipping the main lobe around lag 0.
void PitchMPM::pickMaxima (int maxLag)
{
    const auto& n = nsdf;
    const int last = maxLag;
    maxima.clear();

    int pos = 0;
    // Skips the positive main lobe around lag 0, then the negative stretch after it.
    while (pos < last && n[(size_t) pos] > 0.0f)
        ++pos;
    while (pos < last && n[(size_t) pos] <= 0.0f)
        ++pos;
    if (pos == 0)
        pos = 1;

    int current = 0;
    while (pos < last)
    {
        const float here = n[(size_t) pos];
        // A local maximum is strictly above its left neighbour and not below its right; only the
        // highest in the stretch is kept.
        if (here > n[(size_t) pos - 1] && here >= n[(size_t) pos + 1])
            if (current == 0 || here > n[(size_t) current])
                current = pos;

        ++pos;

        if (pos < last && n[(size_t) pos] <= 0.0f)
        {
            if (current > 0)
            {
                maxima.push_back (current);
                current = 0;
            }
            while (pos < last && n[(size_t) pos] <= 0.0f)
                ++pos;
        }
    }

    // A stretch still positive at maxLag keeps its maximum.
    if (current > 0)
        maxima.push_back (current);
}

PitchMPM::Estimate PitchMPM::getPitch (const float* samples, size_t count)
{
    if (samples == nullptr)
        return { 0.0f, 0.0f };

    count = std::min (count, bufferSize);
    // With 44100 Hz and a count of 4096 in a 4096 buffer, the limits are 1161, 2048 and 4094, so
    // maxLag is 1161.
    const int maxLag = std::min (
        { (int) (sampleRate / lowestPitch) + 1, (int) ((float) count / periodsPerFrame), (int) bufferSize - 2 });
    if (maxLag < 2)
        return { -1.0f, 0.0f };

    autocorrelate (samples, count);
    normalise (samples, count, maxLag);
    pickMaxima (maxLag);

    const auto& n = nsdf;
    float highest = std::numeric_limits<float>::lowest();
    peaks.clear();

    for (int t : maxima)
    {
        const float value = n[(size_t) t];
        if (value > smallCutoff)
        {
            const float previous = n[(size_t) t - 1], next = n[(size_t) t + 1];
            const float den = next + previous - 2.0f * value;
            const float delta = previous - next;

            // Vertex of the parabola through the three values; a flat neighbourhood (den 0) keeps
            // the whole lag.
            const Peak peak = den == 0.0f
                                  ? Peak { (float) t, value }
                                  : Peak { (float) t + delta / (2.0f * den), value - delta * delta / (8.0f * den) };
            peaks.push_back (peak);
            highest = std::max (highest, peak.value);
        }
    }

    if (peaks.empty())
        return { -1.0f, 0.0f };

    const auto threshold = (float) ((double) highest * cutoffRatio);
    // Never reaches end: the highest peak is above 0.5, so it meets its own 0.93 threshold.
    const auto chosen = std::find_if (peaks.begin(), peaks.end(),
                                      [threshold] (const Peak& p) { return p.value >= threshold; });
    const float pitch = sampleRate / chosen->period;
    // The parabola's peak can exceed 1, hence the cap.
    const float clarity = std::min (chosen->value, 1.0f);
    return pitch >= lowestPitch ? Estimate { pitch, clarity } : Estimate { -1.0f, 0.0f };
}

} // namespace grumvale
