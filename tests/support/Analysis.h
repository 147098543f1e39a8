#pragma once

#include <cstddef>
#include <vector>

// Measurements on rendered audio for the tests.
namespace analysis
{

// Magnitude spectrum of a Hann-windowed signal, zero-padded to a power of two;
// bin k stands for k * rate / size.
struct Spectrum
{
    std::vector<double> magnitude;
    double binHz = 0.0;

    // Frequency of the strongest bin in [lowHz, highHz], refined by a parabola
    // through the log magnitudes.
    double peakFrequency (double lowHz, double highHz) const;
    double peakMagnitude (double lowHz, double highHz) const;
};

// Hann suits peaks; Blackman-Harris keeps strong partials' leakage 90 dB
// down a few bins away, for measuring what lies between them.
enum class Window
{
    hann,
    blackmanHarris
};

Spectrum spectrum (const float* samples, int count, double sampleRate, Window window = Window::hann);

// Amplitude of one frequency in x[0, count) by correlation; exact for a
// steady sine over whole periods.
double amplitudeAt (const float* samples, int count, double frequency, double sampleRate);

// Delay of `output` against `input` by correlating their short-time RMS
// envelopes (hops of `hop` samples), searched up to `maxLag` samples.
double envelopeLag (const float* input, const float* output, int count, int hop, int maxLag);

// Energy centroid of x[from, to) in samples (to is clipped to the size).
double energyCentroid (const std::vector<float>& x, std::size_t from, std::size_t to);

// Where a note in x[from, to) is first heard: the first point where its RMS
// envelope over windows of `window` samples reaches a quarter of its highest
// value there, at a resolution of a quarter window.
double envelopeOnset (const std::vector<float>& x, std::size_t from, std::size_t to, std::size_t window);

} // namespace analysis
