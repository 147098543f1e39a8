/*
 * Signal measurements for the tests, all on plain float arrays: an FFT magnitude spectrum with a
 * peak search, one frequency's amplitude by correlation, the lag between two signals' RMS
 * envelopes, an energy centroid and an envelope onset. peakFrequency and envelopeLag refine their
 * best index the same way, with a parabola through the best value and its two neighbours.
 */
#include "Analysis.h"

#include "dsp/AudioFFT.h"

#include <algorithm>
#include <cmath>

namespace analysis
{

Spectrum spectrum (const float* samples, int count, double sampleRate, Window window)
{
    constexpr double twoPi = 6.283185307179586;
    const auto weight = [&] (int i)
    {
        // The window spans count - 1 intervals, so under Hann both end samples get weight 0.
        const double a = twoPi * i / (count - 1);
        return window == Window::hann
                   ? 0.5 - 0.5 * std::cos (a)
                   : 0.35875 - 0.48829 * std::cos (a) + 0.14128 * std::cos (2.0 * a) - 0.01168 * std::cos (3.0 * a);
    };
    // Smallest power of two not below count, and at least 4; for example, count 1000 gives 1024,
    // and at 48 kHz binHz is 46.875.
    size_t size = 4;
    while (size < (size_t) count)
        size *= 2;

    // Samples past count stay zero as padding.
    std::vector<float> frame (size, 0.0f), re (size / 2 + 1), im (size / 2 + 1);
    for (int i = 0; i < count; ++i)
        frame[(size_t) i] = samples[i] * (float) weight (i);

    audiofft::AudioFFT fft;
    fft.init (size);
    fft.fft (frame.data(), re.data(), im.data());

    Spectrum s;
    s.binHz = sampleRate / (double) size;
    s.magnitude.resize (size / 2 + 1);
    for (size_t k = 0; k < s.magnitude.size(); ++k)
        s.magnitude[k] = std::hypot ((double) re[k], (double) im[k]);
    return s;
}

double amplitudeAt (const float* samples, int count, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double phase = 6.283185307179586 * frequency * i / sampleRate;
        re += samples[i] * std::cos (phase);
        im += samples[i] * std::sin (phase);
    }
    // For A·sin over whole periods the sine sum reaches A·count/2, so 2·|sum|/count returns A.
    return 2.0 * std::sqrt (re * re + im * im) / count;
}

namespace
{
size_t strongestBin (const Spectrum& s, double lowHz, double highHz)
{
    // Bins are clipped to [1, size - 2] so that both neighbours exist for the parabola; for
    // example, 100 to 200 Hz at binHz 46.875 searches bins 2 to 5.
    const auto first = (size_t) std::max (1.0, std::floor (lowHz / s.binHz));
    const auto last = std::min (s.magnitude.size() - 2, (size_t) std::ceil (highHz / s.binHz));
    size_t best = first;
    for (size_t k = first; k <= last; ++k)
        if (s.magnitude[k] > s.magnitude[best])
            best = k;
    return best;
}
} // namespace

double Spectrum::peakFrequency (double lowHz, double highHz) const
{
    const size_t k = strongestBin (*this, lowHz, highHz);
    // The tiny offset keeps the log finite for a zero bin.
    const double a = std::log (magnitude[k - 1] + 1e-30), b = std::log (magnitude[k] + 1e-30),
                 c = std::log (magnitude[k + 1] + 1e-30);
    const double den = a - 2.0 * b + c;
    const double offset = den != 0.0 ? 0.5 * (a - c) / den : 0.0;
    return ((double) k + offset) * binHz;
}

double Spectrum::peakMagnitude (double lowHz, double highHz) const
{
    return magnitude[strongestBin (*this, lowHz, highHz)];
}

double envelopeLag (const float* input, const float* output, int count, int hop, int maxLag)
{
    const auto envelope = [hop, count] (const float* x)
    {
        std::vector<double> e;
        for (int i = 0; i + hop <= count; i += hop)
        {
            double sum = 0.0;
            for (int k = 0; k < hop; ++k)
                sum += (double) x[i + k] * x[i + k];
            e.push_back (std::sqrt (sum / hop));
        }
        double mean = 0.0;
        for (double v : e)
            mean += v;
        // Removing the mean makes the correlation follow each envelope's shape rather than its
        // level.
        mean /= (double) e.size();
        for (double& v : e)
            v -= mean;
        return e;
    };

    const auto in = envelope (input), out = envelope (output);
    // Lags are searched in whole hops and only from 0 upward, so the output is taken to trail the
    // input; for example, hop 64 with maxLag 1000 gives 15 hops.
    const int maxHops = maxLag / hop;
    std::vector<double> correlation ((size_t) maxHops + 1, 0.0);

    for (int lag = 0; lag <= maxHops; ++lag)
        for (size_t k = 0; k + (size_t) lag < out.size(); ++k)
            correlation[(size_t) lag] += in[k] * out[k + (size_t) lag];

    const auto best = (int) (std::max_element (correlation.begin(), correlation.end()) - correlation.begin());
    double offset = 0.0;
    // Refined only when the best lag has a neighbour on both sides.
    if (best > 0 && best < maxHops)
    {
        const double a = correlation[(size_t) best - 1], b = correlation[(size_t) best],
                     c = correlation[(size_t) best + 1];
        const double den = a - 2.0 * b + c;
        offset = den != 0.0 ? 0.5 * (a - c) / den : 0.0;
    }
    return ((double) best + offset) * hop;
}

double energyCentroid (const std::vector<float>& x, size_t from, size_t to)
{
    double weighted = 0.0, energy = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
    {
        weighted += (double) x[i] * x[i] * (double) i;
        energy += (double) x[i] * x[i];
    }
    // With no energy in the span, the result is from itself.
    return energy > 0.0 ? weighted / energy : (double) from;
}

double envelopeOnset (const std::vector<float>& x, size_t from, size_t to, size_t window)
{
    to = std::min (to, x.size());
    const size_t hop = std::max<size_t> (1, window / 4);
    std::vector<double> envelope;
    for (size_t i = from; i + window <= to; i += hop)
    {
        double sum = 0.0;
        for (size_t k = i; k < i + window; ++k)
            sum += (double) x[k] * x[k];
        envelope.push_back (std::sqrt (sum / (double) window));
    }
    // A span shorter than one window gives from.
    if (envelope.empty())
        return (double) from;
    const double threshold = 0.25 * *std::max_element (envelope.begin(), envelope.end());
    const auto first = std::find_if (envelope.begin(), envelope.end(), [&] (double e) { return e >= threshold; });
    // The window's start plus half a window, that is its centre; for example, window 256 has hop
    // 64, and a first crossing at envelope index 3 gives from + 192 + 128.
    return (double) from + (double) (first - envelope.begin()) * (double) hop + (double) window / 2.0;
}

} // namespace analysis
