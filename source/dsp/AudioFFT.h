#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace audiofft
{

namespace detail
{
// A real-to-complex transform back end with split-complex spectra of N/2 + 1 bins.
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;
    virtual void init (size_t size) = 0;
    virtual void fft (const float* data, float* re, float* im) = 0;
    virtual void ifft (float* data, const float* re, const float* im) = 0;
};

// Ooura's radix-4 real transform in double precision.
class OouraFFT : public AudioFFTImpl
{
public:
    void init (size_t size) override;
    void fft (const float* data, float* re, float* im) override;
    void ifft (float* data, const float* re, const float* im) override;

private:
    size_t size = 0;
    std::vector<int> ip;
    std::vector<double> w;
    std::vector<double> buffer;
};
} // namespace detail

// Forward and inverse real FFT of power-of-two sizes; ifft(fft(x)) == x.
// Allocates only in `init` for a new size, so it may run on the audio thread.
class AudioFFT
{
public:
    AudioFFT();

    static size_t ComplexSize (size_t size) { return size / 2 + 1; }

    void init (size_t size) { implementation->init (size); }
    void fft (const float* data, float* re, float* im) { implementation->fft (data, re, im); }
    void ifft (float* data, const float* re, const float* im) { implementation->ifft (data, re, im); }

private:
    std::unique_ptr<detail::AudioFFTImpl> implementation;
};

} // namespace audiofft
