/*
 * Checks audiofft::AudioFFT's real forward transform against known spectra, a direct DFT on noise
 * and its own inverse. transform initialises for the signal's length and fills separate real and
 * imaginary arrays of ComplexSize(n) bins, of which the tests read bins 0 to n/2. The sign
 * convention checked is that of exp(-i w t): a sine at bin k gives an imaginary part of -n/2
 * there.
 */
#include "dsp/AudioFFT.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

struct Spectrum
{
    std::vector<float> re, im;
};

Spectrum transform (const std::vector<float>& data)
{
    audiofft::AudioFFT fft;
    // init must run with the length before fft, and the output arrays are sized from the same
    // length.
    fft.init (data.size());
    Spectrum s { std::vector<float> (audiofft::AudioFFT::ComplexSize (data.size())),
                 std::vector<float> (audiofft::AudioFFT::ComplexSize (data.size())) };
    fft.fft (data.data(), s.re.data(), s.im.data());
    return s;
}

std::vector<float> makeSignal (size_t n, const std::function<double (size_t)>& f)
{
    std::vector<float> data (n);
    for (size_t i = 0; i < n; ++i)
        data[i] = (float) f (i);
    return data;
}
} // namespace

TEST (AudioFFT, KnownSignalsGiveTheirBins)
{
    constexpr size_t n = 64;
    constexpr size_t k0 = 5;
    const float tolerance = 1e-4f;

    // A unit impulse at sample 0 has every bin equal to 1 with no imaginary part.
    const auto impulse = transform (makeSignal (n, [] (size_t i) { return i == 0 ? 1.0 : 0.0; }));
    for (size_t k = 0; k <= n / 2; ++k)
    {
        EXPECT_NEAR (impulse.re[k], 1.0f, tolerance) << k;
        EXPECT_NEAR (impulse.im[k], 0.0f, tolerance) << k;
    }

    const auto dc = transform (makeSignal (n, [] (size_t) { return 1.0; }));
    // A constant of 1 sums to n in bin 0 and leaves every other bin empty.
    EXPECT_NEAR (dc.re[0], (float) n, tolerance);
    for (size_t k = 1; k <= n / 2; ++k)
        EXPECT_NEAR (std::abs (dc.re[k]) + std::abs (dc.im[k]), 0.0f, tolerance) << k;

    const auto cosine = transform (makeSignal (n, [] (size_t i) { return std::cos (twoPi * k0 * i / n); }));
    const auto sine = transform (makeSignal (n, [] (size_t i) { return std::sin (twoPi * k0 * i / n); }));
    for (size_t k = 0; k <= n / 2; ++k)
    {
        // With n = 64 and k0 = 5 the cosine puts 32 into re[5] and the sine puts -32 into im[5],
        // and every other bin stays near zero.
        EXPECT_NEAR (cosine.re[k], k == k0 ? n / 2.0f : 0.0f, tolerance) << k;
        EXPECT_NEAR (cosine.im[k], 0.0f, tolerance) << k;
        EXPECT_NEAR (sine.re[k], 0.0f, tolerance) << k;
        EXPECT_NEAR (sine.im[k], k == k0 ? -(n / 2.0f) : 0.0f, tolerance) << k;
    }

    const auto alternating = transform (makeSignal (n, [] (size_t i) { return i % 2 == 0 ? 1.0 : -1.0; }));
    // Samples alternating +1 and -1 put all n into the Nyquist bin n/2 and nothing at DC.
    EXPECT_NEAR (alternating.re[n / 2], (float) n, tolerance);
    EXPECT_NEAR (alternating.re[0], 0.0f, tolerance);
}

TEST (AudioFFT, MatchesADirectDftOnNoise)
{
    for (size_t n : { 4u, 8u, 16u, 32u, 128u, 512u })
    {
        // Seeding by n makes each size's noise the same on every run.
        juce::Random random (static_cast<juce::int64> (n));
        const auto data = makeSignal (n, [&] (size_t) { return random.nextDouble() * 2.0 - 1.0; });
        const auto s = transform (data);

        for (size_t k = 0; k <= n / 2; ++k)
        {
            double re = 0.0, im = 0.0;
            for (size_t i = 0; i < n; ++i)
            {
                re += data[i] * std::cos (twoPi * k * i / n);
                // Subtracting the sine term matches the exp(-i w t) sign the transform uses.
                im -= data[i] * std::sin (twoPi * k * i / n);
            }
            // The tolerance grows with n because the sums grow; at n = 512 it is 0.0512.
            ASSERT_NEAR (s.re[k], re, 1e-4 * n) << "n " << n << " bin " << k;
            ASSERT_NEAR (s.im[k], im, 1e-4 * n) << "n " << n << " bin " << k;
        }
    }
}

TEST (AudioFFT, InverseReturnsTheInputForEveryPowerOfTwo)
{
    audiofft::AudioFFT fft;
    // Twelve sizes, from 4 to 8192.
    for (size_t n = 4; n <= 8192; n *= 2)
    {
        juce::Random random (static_cast<juce::int64> (n) + 1);
        const auto data = makeSignal (n, [&] (size_t) { return random.nextDouble() * 2.0 - 1.0; });
        std::vector<float> re (n / 2 + 1), im (n / 2 + 1), back (n);

        fft.init (n);
        fft.fft (data.data(), re.data(), im.data());
        fft.init (n); // a second init of the same size changes nothing
        // The result is compared with the input unscaled, so ifft must include the division by n.
        fft.ifft (back.data(), re.data(), im.data());

        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR (back[i], data[i], 1e-5f) << "n " << n << " sample " << i;
    }
}
